/*
 * Implements the DES provider, which starts with a random 8-byte key and IV. Each transform is
 * built by turning the current mode and variant into an OpenSSL cipher name, fetching that cipher
 * (cached per name), and wrapping it with the provider's padding in a DESCryptoTransform. Block
 * and key sizes are legal only at 64 bits, for every variant.
 */
#include "crypto/DES.h"

#include "crypto/OpenSslCiphers.h"
#include "crypto/Random.h"
#include "crypto/SymmetricTransform.h"

#include <boost/format.hpp>

#include <stdexcept>

namespace Tessal::Security::Cryptography {

namespace {

// OpenSSL's name for the cipher of a mode and variant.
std::string CipherName(int mode, int variant) {
    // CTS gets its own message before the range check. The range check keeps modes 1 to 4, which
    // index the suffix table directly, leaving entry 0 unused. For example, two-key triple DES
    // with ECB (2) gives "DES-EDE-ECB".
    if (mode == CipherMode::CTS)
        throw std::invalid_argument("DES 不支持 CTS 模式！");
    if (mode < CipherMode::CBC || mode > CipherMode::CFB)
        throw std::invalid_argument((boost::format("DES 不支持 %d 号模式！") % mode).str());
    static const char* const suffixes[] = {"", "-CBC", "-ECB", "-OFB", "-CFB"};
    switch (variant) {
    case DesVariants::DESX:
        if (mode != CipherMode::CBC)
            throw std::invalid_argument("DESX 只支持 CBC 模式！");
        return "DESX-CBC";
    case DesVariants::SingleDES:
        return std::string("DES") + suffixes[mode];
    case DesVariants::TwoKeyTripleDES:
        return std::string("DES-EDE") + suffixes[mode];
    case DesVariants::ThreeKeyTripleDES:
        return std::string("DES-EDE3") + suffixes[mode];
    default:
        throw std::invalid_argument((boost::format("DES 没有第 %d 种变体！") % variant).str());
    }
}

} // namespace

DESCryptoServiceProvider::DESCryptoServiceProvider() : DES(64, 64) {
    GenerateKey();
    GenerateIV();
}

const std::vector<KeySizes>& DESCryptoServiceProvider::LegalBlockSizes() const {
    static const std::vector<KeySizes> sizes{{64, 64, 0}};
    return sizes;
}

const std::vector<KeySizes>& DESCryptoServiceProvider::LegalKeySizes() const {
    static const std::vector<KeySizes> sizes{{64, 64, 0}};
    return sizes;
}

std::shared_ptr<ICryptoTransform> DESCryptoServiceProvider::CreateDecryptor(const ByteVector& key,
                                                                            const ByteVector& iv) {
    return CreateTransform(false, key, iv);
}

std::shared_ptr<ICryptoTransform> DESCryptoServiceProvider::CreateEncryptor(const ByteVector& key,
                                                                            const ByteVector& iv) {
    return CreateTransform(true, key, iv);
}

std::shared_ptr<ICryptoTransform>
DESCryptoServiceProvider::CreateTransform(bool encrypt, const ByteVector& key, const ByteVector& iv) {
    // Mode and DesVariant are read only here, so changing them later does not affect transforms
    // already made. FetchCipher may throw std::runtime_error.
    const EVP_CIPHER* cipher = FetchCipher(CipherName(Mode, DesVariant));
    return std::make_shared<DESCryptoTransform>(Padding, encrypt, cipher, key, iv);
}

void DESCryptoServiceProvider::GenerateIV() {
    IV = RandomBytesForBits(BlockSize);
}

void DESCryptoServiceProvider::GenerateKey() {
    Key = RandomBytesForBits(KeySize);
}

} // namespace Tessal::Security::Cryptography
