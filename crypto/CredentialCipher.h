#pragma once
// The cipher of remembered credentials: AES-128-CBC, an IV of 16 zero bytes, PKCS#7 padding, and the
// MD5 digest of CredentialKeyText as key. Inputs and outputs are byte strings of at most 256 bytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace Tessal::Security::Cryptography {

class CredentialCipher {
public:
    static constexpr std::string_view CredentialKeyText = "TeBaVu";
    static constexpr std::size_t MaxCipherBytes = 256;

    // An empty input gives an empty output. Inputs of more than 255 bytes, whose cipher text would
    // not fit in 256 bytes, throw std::invalid_argument.
    static std::string Encrypt(std::string_view plain);
    // An empty text for an input that is empty, longer than 256 bytes, not whole blocks, or whose
    // padding is damaged.
    static std::string Decrypt(std::string_view cipher);
};

} // namespace Tessal::Security::Cryptography
