#pragma once
// A symmetric cipher's parameters (sizes, key, IV, mode, padding); creates the transforms that do the
// work. Algorithms and transforms are handed out by shared pointer.
#include "crypto/Bytes.h"
#include "crypto/ICryptoTransform.h"
#include "crypto/KeySizes.h"
#include "crypto/Modes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessal::Security::Cryptography {

class SymmetricAlgorithm {
public:
    virtual ~SymmetricAlgorithm() = default;

    // Accepted only when legal (LegalBlockSizes); else std::invalid_argument and nothing changes.
    virtual void SetBlockSize(int bits);
    virtual int GetBlockSize() const { return BlockSize; }
    // Kept for callers; the transforms do not use it.
    virtual void SetFeedbackSize(int bits) { FeedbackSize = bits; }
    virtual int GetFeedbackSize() const { return FeedbackSize; }
    virtual void SetIV(const ByteVector& iv) { IV = iv; }
    virtual const ByteVector& GetIV() const { return IV; }
    virtual void SetKey(const ByteVector& key) { Key = key; }
    virtual const ByteVector& GetKey() const { return Key; }
    // Accepted only when legal (LegalKeySizes); else std::invalid_argument and nothing changes.
    virtual void SetKeySize(int bits);
    virtual int GetKeySize() const { return KeySize; }
    virtual const std::vector<KeySizes>& LegalBlockSizes() const = 0;
    virtual const std::vector<KeySizes>& LegalKeySizes() const = 0;
    virtual void SetMode(int mode) { Mode = mode; }
    virtual int GetMode() const { return Mode; }
    virtual void SetPadding(int padding) { Padding = padding; }
    virtual int GetPadding() const { return Padding; }
    virtual std::shared_ptr<ICryptoTransform> CreateDecryptor(const ByteVector& key,
                                                              const ByteVector& iv) = 0;
    // The default algorithm's decryptor ("Aes"); the providers use their own Key and IV instead.
    virtual std::shared_ptr<ICryptoTransform> CreateDecryptor();
    virtual std::shared_ptr<ICryptoTransform> CreateEncryptor(const ByteVector& key,
                                                              const ByteVector& iv) = 0;
    virtual std::shared_ptr<ICryptoTransform> CreateEncryptor();
    // IV := BlockSize / 8 random bytes.
    virtual void GenerateIV() = 0;
    // Key := KeySize / 8 random bytes.
    virtual void GenerateKey() = 0;

    // An algorithm by name: names containing "DES" give the DES family, else names containing "Aes"
    // give AES (both case-insensitive); anything else gives an empty pointer.
    static std::shared_ptr<SymmetricAlgorithm> Create(const std::string& name);

protected:
    SymmetricAlgorithm(int blockSize, int keySize) : BlockSize(blockSize), KeySize(keySize) {}

    std::int32_t BlockSize;
    std::int32_t FeedbackSize = 8;
    ByteVector IV;
    std::int32_t KeySize;
    ByteVector Key;
    std::int32_t Mode = CipherMode::CBC;
    std::int32_t Padding = PaddingMode::PKCS7;
};

} // namespace Tessal::Security::Cryptography
