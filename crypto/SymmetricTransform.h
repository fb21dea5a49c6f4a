#pragma once
// Encryption or decryption with one OpenSSL cipher; the padding is done here, not by OpenSSL.
#include "crypto/ICryptoTransform.h"

#include <openssl/evp.h>

#include <memory>

namespace Tessal::Security::Cryptography {

class SymmetricTransform : public ICryptoTransform {
public:
    // Throws std::invalid_argument when key or iv is shorter than the cipher needs, and
    // std::runtime_error when OpenSSL refuses to set the cipher up.
    SymmetricTransform(int paddingMode, bool encrypt, const EVP_CIPHER* cipher, const ByteVector& key,
                       const ByteVector& iv);

    bool CanReuseTransform() const override { return true; }
    bool CanTransformMultipleBlocks() const override { return true; }
    int InputBlockSize() const override;
    int OutputBlockSize() const override;
    int TransformBlock(const ByteVector& input, int inputOffset, int inputCount, ByteVector& output,
                       int outputOffset) override;
    ByteVector TransformFinalBlock(const ByteVector& input, int inputOffset, int inputCount) override;

private:
    struct ContextFree {
        void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
    };
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> Context;
    int Padding;
};

// The two families create transforms of their own type.
class DESCryptoTransform : public SymmetricTransform {
public:
    using SymmetricTransform::SymmetricTransform;
};

class AesCryptoTransform : public SymmetricTransform {
public:
    using SymmetricTransform::SymmetricTransform;
};

} // namespace Tessal::Security::Cryptography
