/*
 * Runs a whole buffer through a transform, in one TransformFinalBlock call when the transform can
 * take many blocks, and block by block otherwise.
 */
#include "crypto/ICryptoTransform.h"

#include <climits>
#include <stdexcept>

namespace Tessal::Security::Cryptography {

void ApplyTransform(ByteVector& buffer, const std::shared_ptr<ICryptoTransform>& transform) {
    if (!transform)
        return;
    if (buffer.size() > static_cast<std::size_t>(INT_MAX))
        throw std::invalid_argument("ApplyTransform() 数据超过 2GB！");
    const int size = static_cast<int>(buffer.size());
    if (transform->CanTransformMultipleBlocks()) {
        buffer = transform->TransformFinalBlock(buffer, 0, size);
        return;
    }
    // One block at a time; the last block, whole or partial, always goes to TransformFinalBlock.
    const int in = transform->InputBlockSize();
    const int out = transform->OutputBlockSize();
    ByteVector output;
    int start = 0;
    if (in < size) {
        // With 8-byte blocks and 20 bytes, output gets room for 19 / 8 = 2 blocks. The loop runs
        // at offsets 0 and 8, and the last 4 bytes go to TransformFinalBlock. With 16 bytes, only
        // one block is looped and the final 8 bytes go there as well.
        output.resize(static_cast<std::size_t>((size - 1) / in) * static_cast<std::size_t>(out));
        int position = 0;
        for (; start < size - in; start += in)
            position += transform->TransformBlock(buffer, start, in, output, position);
        output.resize(static_cast<std::size_t>(position));
    }
    const ByteVector last = transform->TransformFinalBlock(buffer, start, size - start);
    output.insert(output.end(), last.begin(), last.end());
    buffer = std::move(output);
}

} // namespace Tessal::Security::Cryptography
