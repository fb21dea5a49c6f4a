/*
 * Pads data to whole blocks and strips that padding again. PKCS7, ANSIX923 and ISO10126 end the
 * padding with a byte holding its length, which RemovePadding reads back and checks.
 */
#include "crypto/Padding.h"

#include "crypto/Modes.h"
#include "crypto/Random.h"

#include <algorithm>
#include <stdexcept>

namespace Tessal::Security::Cryptography {

void AddPadding(ByteVector& data, int paddingMode, std::size_t blockSize) {
    // pad lies between 1 and blockSize: 13 bytes with 16-byte blocks give 3, and 16 bytes give 16.
    // blockSize must not be zero.
    const std::size_t pad = blockSize - data.size() % blockSize;
    const auto last = static_cast<unsigned char>(pad);
    switch (paddingMode) {
    case PaddingMode::PKCS7:
        data.insert(data.end(), pad, last);
        break;
    case PaddingMode::ANSIX923:
        data.insert(data.end(), pad - 1, 0);
        data.push_back(last);
        break;
    case PaddingMode::ISO10126: {
        const ByteVector filler = RandomBytes(pad - 1);
        data.insert(data.end(), filler.begin(), filler.end());
        data.push_back(last);
        break;
    }
    default: // Zeros, and any unknown mode
        data.insert(data.end(), pad, 0);
        break;
    }
}

void RemovePadding(ByteVector& data, int paddingMode, std::size_t blockSize) {
    if (data.empty())
        return;
    const std::size_t limit = std::min(blockSize, data.size());
    // Zero padding carries no length, so trailing zeros are stripped up to one block, including
    // any zeros that ended the data itself.
    if (paddingMode == PaddingMode::Zeros) {
        std::size_t removed = 0;
        while (removed < limit && data.back() == 0) {
            data.pop_back();
            ++removed;
        }
        return;
    }
    // Example: PKCS7 with 8-byte blocks and data ending in 03 03 03 gives pad 3. The two bytes
    // before the last must also be 3, and then three bytes are removed.
    const std::size_t pad = data.back();
    if (pad == 0 || pad > limit)
        throw std::runtime_error("最后一字节填充数据有误");
    const auto filler = data.end() - static_cast<std::ptrdiff_t>(pad);
    const auto lastByte = data.end() - 1;
    bool valid = false;
    switch (paddingMode) {
    case PaddingMode::PKCS7:
        valid = std::all_of(filler, lastByte, [pad](unsigned char b) { return b == pad; });
        break;
    case PaddingMode::ANSIX923:
        valid = std::all_of(filler, lastByte, [](unsigned char b) { return b == 0; });
        break;
    case PaddingMode::ISO10126:
        valid = true;
        break;
    default: // no padding of an unknown mode can be told apart from damage
        break;
    }
    if (!valid)
        throw std::runtime_error("填充数据有误");
    data.resize(data.size() - pad);
}

} // namespace Tessal::Security::Cryptography
