#pragma once
#include "crypto/Bytes.h"

#include <cstddef>

namespace Tessal::Security::Cryptography {

// Bytes from OpenSSL's generator; throws std::runtime_error when it cannot deliver.
ByteVector RandomBytes(std::size_t count);

// bits / 8 random bytes; a negative size gives none.
ByteVector RandomBytesForBits(int bits);

} // namespace Tessal::Security::Cryptography
