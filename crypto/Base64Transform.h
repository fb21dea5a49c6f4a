#pragma once
// Base64 as transforms, over OpenSSL's EVP encoder (lines of 64 characters, each ended by a line feed,
// the last one dropped) and decoder.
#include "crypto/ICryptoTransform.h"

#include <openssl/evp.h>

#include <cstddef>
#include <functional>
#include <memory>

namespace Tessal::Security::Cryptography {

class Base64Impl {
public:
    explicit Base64Impl(bool encode);

    // Room that one update step may need for count more input bytes, including what the context
    // still holds from earlier steps and the terminating zero the encoder writes.
    std::size_t OutputLimit(std::size_t count) const;

    const bool Encode;
    const std::unique_ptr<EVP_ENCODE_CTX, void (*)(EVP_ENCODE_CTX*)> Context;
    // Both return the number of bytes written; their error results are not examined: a decoder that
    // meets a character outside the alphabet stops there, and what it decoded before counts.
    const std::function<int(EVP_ENCODE_CTX*, unsigned char*, const unsigned char*, int)> Update;
    const std::function<int(EVP_ENCODE_CTX*, unsigned char*)> Final;
};

// Runs count input bytes from inputOffset through the update step into output at outputOffset, which
// must have room for limit bytes; returns the bytes written.
std::size_t Base64Core(std::size_t outputOffset, const ByteVector& input, ByteVector& output,
                       Base64Impl& core, std::size_t inputOffset, std::size_t count, std::size_t limit);

// Runs the last count input bytes and the final step into output (sized by the caller to the limit),
// then cuts output to the bytes produced.
void Base64Final(std::size_t count, const ByteVector& input, Base64Impl& core, std::size_t inputOffset,
                 ByteVector& output);

class Base64Transform : public ICryptoTransform {
public:
    bool CanReuseTransform() const override { return true; }
    bool CanTransformMultipleBlocks() const override { return true; }
    int TransformBlock(const ByteVector& input, int inputOffset, int inputCount, ByteVector& output,
                       int outputOffset) override;
    ByteVector TransformFinalBlock(const ByteVector& input, int inputOffset, int inputCount) override;

protected:
    explicit Base64Transform(bool encode) : Core(std::make_shared<Base64Impl>(encode)) {}

private:
    std::shared_ptr<Base64Impl> Core;
};

class ToBase64Transform : public Base64Transform {
public:
    ToBase64Transform() : Base64Transform(true) {}
    int InputBlockSize() const override { return 3; }
    int OutputBlockSize() const override { return 4; }
};

class FromBase64Transform : public Base64Transform {
public:
    FromBase64Transform() : Base64Transform(false) {}
    int InputBlockSize() const override { return 4; }
    int OutputBlockSize() const override { return 3; }
};

} // namespace Tessal::Security::Cryptography
