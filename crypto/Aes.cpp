/*
 * Provides AES through OpenSSL. Each encryptor or decryptor looks up the cipher by the current
 * Mode and the byte length of the key it is given, then wraps it with the current Padding. The
 * constructor fills Key and IV with random bytes sized from KeySize and BlockSize.
 */
#include "crypto/Aes.h"

#include "crypto/OpenSslCiphers.h"
#include "crypto/Random.h"
#include "crypto/SymmetricTransform.h"

#include <boost/format.hpp>

#include <stdexcept>

namespace Tessal::Security::Cryptography {

namespace {

// OpenSSL's name for the cipher of a mode and a key of that many bytes.
std::string CipherName(int mode, std::size_t keyBytes) {
    // CTS gets its own message before the general range check.
    if (mode == CipherMode::CTS)
        throw std::invalid_argument("AES 不支持 CTS 模式！");
    if (mode < CipherMode::CBC || mode > CipherMode::CFB)
        throw std::invalid_argument((boost::format("AES 不支持 %d 号模式！") % mode).str());
    // Only these three lengths name a cipher, so a key of any other length throws here when a
    // transform is created.
    if (keyBytes != 16 && keyBytes != 24 && keyBytes != 32)
        throw std::invalid_argument((boost::format("AES 不支持 %d 字节的密钥！") % keyBytes).str());
    static const char* const suffixes[] = {"", "-CBC", "-ECB", "-OFB", "-CFB"};
    // The bit count comes from the key's length; for example, a 24-byte key gives "AES-192"
    // followed by the mode's suffix.
    return "AES-" + std::to_string(keyBytes * 8) + suffixes[mode];
}

} // namespace

AesCryptoServiceProvider::AesCryptoServiceProvider() : Aes(128, 256) {
    GenerateKey();
    GenerateIV();
}

const std::vector<KeySizes>& AesCryptoServiceProvider::LegalBlockSizes() const {
    static const std::vector<KeySizes> sizes{{128, 128, 0}};
    return sizes;
}

const std::vector<KeySizes>& AesCryptoServiceProvider::LegalKeySizes() const {
    // This allows 128, 192 and 256 bits, in steps of 64.
    static const std::vector<KeySizes> sizes{{128, 256, 64}};
    return sizes;
}

std::shared_ptr<ICryptoTransform> AesCryptoServiceProvider::CreateDecryptor(const ByteVector& key,
                                                                            const ByteVector& iv) {
    return CreateTransform(false, key, iv);
}

std::shared_ptr<ICryptoTransform> AesCryptoServiceProvider::CreateEncryptor(const ByteVector& key,
                                                                            const ByteVector& iv) {
    return CreateTransform(true, key, iv);
}

std::shared_ptr<ICryptoTransform>
AesCryptoServiceProvider::CreateTransform(bool encrypt, const ByteVector& key, const ByteVector& iv) {
    // Mode is read here, at creation, so later changes affect only transforms created after them.
    const EVP_CIPHER* cipher = FetchCipher(CipherName(Mode, key.size()));
    return std::make_shared<AesCryptoTransform>(Padding, encrypt, cipher, key, iv);
}

void AesCryptoServiceProvider::GenerateIV() {
    IV = RandomBytesForBits(BlockSize);
}

void AesCryptoServiceProvider::GenerateKey() {
    Key = RandomBytesForBits(KeySize);
}

} // namespace Tessal::Security::Cryptography
