/*
 * DES only passes the SymmetricAlgorithm constructor on to its subclasses.
 * DESCryptoServiceProvider does the work and picks the family member at transform time from
 * DesVariant, whose values are the DesVariants constants. Its parameterless Create* overloads use
 * its own Key and IV instead of the base's AES fallback.
 */
#pragma once
// The DES family: single DES, DESX, two-key and three-key triple DES.
#include "crypto/SymmetricAlgorithm.h"

namespace Tessal::Security::Cryptography {

class DES : public SymmetricAlgorithm {
protected:
    using SymmetricAlgorithm::SymmetricAlgorithm;
};

namespace DesVariants {
// The provider accepts this variant only with CBC mode.
inline constexpr int DESX = 0;
inline constexpr int SingleDES = 1;
inline constexpr int TwoKeyTripleDES = 2;
inline constexpr int ThreeKeyTripleDES = 3;
} // namespace DesVariants

class DESCryptoServiceProvider final : public DES {
public:
    DESCryptoServiceProvider();

    const std::vector<KeySizes>& LegalBlockSizes() const override;
    const std::vector<KeySizes>& LegalKeySizes() const override;
    std::shared_ptr<ICryptoTransform> CreateDecryptor(const ByteVector& key, const ByteVector& iv) override;
    std::shared_ptr<ICryptoTransform> CreateDecryptor() override { return CreateDecryptor(Key, IV); }
    std::shared_ptr<ICryptoTransform> CreateEncryptor(const ByteVector& key, const ByteVector& iv) override;
    std::shared_ptr<ICryptoTransform> CreateEncryptor() override { return CreateEncryptor(Key, IV); }
    void GenerateIV() override;
    void GenerateKey() override;

    // Which member of the family the transforms use (DesVariants).
    std::int32_t DesVariant = DesVariants::SingleDES;

private:
    std::shared_ptr<ICryptoTransform> CreateTransform(bool encrypt, const ByteVector& key,
                                                      const ByteVector& iv);
};

} // namespace Tessal::Security::Cryptography
