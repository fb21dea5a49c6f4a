#pragma once
// OpenSSL's ciphers by name. Single DES and DESX live in OpenSSL's legacy provider, which is loaded
// (together with the default provider) on first use.
#include <openssl/evp.h>

#include <string>

namespace Tessal::Security::Cryptography {

// The cipher of that OpenSSL name, fetched once and kept for the life of the process. Throws
// std::runtime_error when OpenSSL cannot provide it, naming the legacy provider when that is why.
const EVP_CIPHER* FetchCipher(const std::string& name);

} // namespace Tessal::Security::Cryptography
