#pragma once
// Encrypting values with a cipher descriptor, and the one descriptor the system uses: every token and
// encrypted value goes through EncryptString and DecryptString.
#include "crypto/Bytes.h"

#include <string>

namespace Tessal::Security::Cryptography {

// DES-CBC, key "58302614", IV "TQBXTQBX", PKCS7 padding.
inline constexpr char SystemCipherDescriptor[] = "DES(58302614,TQBXTQBX)";

// The chain of ciphers without Base64: encrypting runs the items first to last, decrypting last to first.
ByteVector EncryptBytes(ByteVector data, const std::string& descriptor);
ByteVector DecryptBytes(ByteVector data, const std::string& descriptor);

// Base64 text (a line feed after every 64 characters that more follow) of the encrypted bytes.
std::string EncryptString(const std::string& plain, const std::string& descriptor = SystemCipherDescriptor);
// The decrypted bytes of Base64 text. Throws std::runtime_error for text whose padding is damaged.
std::string DecryptString(const std::string& text, const std::string& descriptor = SystemCipherDescriptor);

} // namespace Tessal::Security::Cryptography
