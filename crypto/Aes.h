#pragma once
// AES with 128-, 192- and 256-bit keys.
#include "crypto/SymmetricAlgorithm.h"

namespace Tessal::Security::Cryptography {

class Aes : public SymmetricAlgorithm {
protected:
    using SymmetricAlgorithm::SymmetricAlgorithm;
};

class AesCryptoServiceProvider final : public Aes {
public:
    AesCryptoServiceProvider();

    // Stored as given: the transforms pick the cipher by the length of the key they are handed.
    void SetKeySize(int bits) override { KeySize = bits; }
    const std::vector<KeySizes>& LegalBlockSizes() const override;
    const std::vector<KeySizes>& LegalKeySizes() const override;
    std::shared_ptr<ICryptoTransform> CreateDecryptor(const ByteVector& key, const ByteVector& iv) override;
    std::shared_ptr<ICryptoTransform> CreateDecryptor() override { return CreateDecryptor(Key, IV); }
    std::shared_ptr<ICryptoTransform> CreateEncryptor(const ByteVector& key, const ByteVector& iv) override;
    std::shared_ptr<ICryptoTransform> CreateEncryptor() override { return CreateEncryptor(Key, IV); }
    void GenerateIV() override;
    void GenerateKey() override;

private:
    std::shared_ptr<ICryptoTransform> CreateTransform(bool encrypt, const ByteVector& key,
                                                      const ByteVector& iv);
};

} // namespace Tessal::Security::Cryptography
