#pragma once
#include <vector>

namespace Tessal::Security::Cryptography {

using ByteVector = std::vector<unsigned char>;

} // namespace Tessal::Security::Cryptography
