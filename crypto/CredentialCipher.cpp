/*
 * Encrypts and decrypts remembered credentials by building a fresh AES transform for each call and
 * running the whole input through ApplyTransform. The key is derived once from the key text with
 * OpenSSL's one-shot EVP_Digest.
 */
#include "crypto/CredentialCipher.h"

#include "crypto/Aes.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace Tessal::Security::Cryptography {

namespace {

ByteVector CredentialKey() {
    // The buffer is sized for any digest; MD5 fills 16 bytes of it, and the resize keeps just
    // those.
    ByteVector digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(CredentialCipher::CredentialKeyText.data(), CredentialCipher::CredentialKeyText.size(),
                   digest.data(), &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("无法计算凭据密钥的 MD5！");
    digest.resize(length);
    return digest;
}

std::shared_ptr<ICryptoTransform> CreateTransform(bool encrypt) {
    static const ByteVector key = CredentialKey();
    static const ByteVector iv(16, 0);
    AesCryptoServiceProvider aes;
    aes.SetMode(CipherMode::CBC);
    aes.SetPadding(PaddingMode::PKCS7);
    return encrypt ? aes.CreateEncryptor(key, iv) : aes.CreateDecryptor(key, iv);
}

std::string Run(bool encrypt, std::string_view input) {
    ByteVector data(input.begin(), input.end());
    ApplyTransform(data, CreateTransform(encrypt));
    return std::string(data.begin(), data.end());
}

} // namespace

std::string CredentialCipher::Encrypt(std::string_view plain) {
    if (plain.empty())
        return {};
    // 255 bytes gain one padding byte and give 256, while 256 bytes would gain a whole 16-byte
    // block and give 272.
    if (plain.size() >= MaxCipherBytes)
        throw std::invalid_argument("凭据不能超过 255 字节！");
    return Run(true, plain);
}

std::string CredentialCipher::Decrypt(std::string_view cipher) {
    if (cipher.empty() || cipher.size() > MaxCipherBytes)
        return {};
    try {
        return Run(false, cipher);
    } catch (const std::runtime_error&) {
        return {}; // damaged padding
    }
}

} // namespace Tessal::Security::Cryptography
