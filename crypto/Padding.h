#pragma once
// Block padding, done by the library itself (OpenSSL's own padding stays off).
#include "crypto/Bytes.h"

#include <cstddef>

namespace Tessal::Security::Cryptography {

// Appends 1 to blockSize bytes, so that a whole block is added to aligned data. Modes outside the
// known ones pad with zero bytes.
void AddPadding(ByteVector& data, int paddingMode, std::size_t blockSize);

// Removes the padding that AddPadding appended; throws std::runtime_error when it is not valid.
void RemovePadding(ByteVector& data, int paddingMode, std::size_t blockSize);

} // namespace Tessal::Security::Cryptography
