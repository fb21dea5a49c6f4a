#pragma once
// Cipher and padding modes are plain ints: descriptors and callers store them as numbers.

namespace Tessal::Security::Cryptography {

namespace CipherMode {
inline constexpr int CBC = 1;
inline constexpr int ECB = 2;
inline constexpr int OFB = 3;
inline constexpr int CFB = 4;
inline constexpr int CTS = 5;
} // namespace CipherMode

namespace PaddingMode {
inline constexpr int None = 1;
inline constexpr int PKCS7 = 2;
inline constexpr int Zeros = 3;
inline constexpr int ANSIX923 = 4;
inline constexpr int ISO10126 = 5;
} // namespace PaddingMode

} // namespace Tessal::Security::Cryptography
