#pragma once
// One direction of a byte transformation: a cipher (SymmetricTransform) or Base64 (Base64Transform).
#include "crypto/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Tessal::Security::Cryptography {

class ICryptoTransform {
public:
    virtual ~ICryptoTransform() = default;
    virtual bool CanReuseTransform() const = 0;
    virtual bool CanTransformMultipleBlocks() const = 0;
    virtual int InputBlockSize() const = 0;
    virtual int OutputBlockSize() const = 0;
    // Writes into output at outputOffset; returns the number of bytes produced.
    virtual int TransformBlock(const ByteVector& input, int inputOffset, int inputCount, ByteVector& output,
                               int outputOffset) = 0;
    virtual ByteVector TransformFinalBlock(const ByteVector& input, int inputOffset, int inputCount) = 0;
};

// Replaces buffer by its transformed contents; an empty transform leaves it as it is.
void ApplyTransform(ByteVector& buffer, const std::shared_ptr<ICryptoTransform>& transform);

// Offsets and counts are checked as unsigned numbers, so a negative one is simply out of range.
inline std::size_t Unsigned(int value) {
    return static_cast<std::uint32_t>(value);
}

// True when [offset, offset + count) lies inside a buffer of the given size.
inline bool RangeFits(std::size_t size, std::size_t offset, std::size_t count) {
    return offset <= size && count <= size - offset;
}

} // namespace Tessal::Security::Cryptography
