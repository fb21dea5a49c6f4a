/*
 * Encrypts or decrypts with one OpenSSL cipher context, with OpenSSL's own padding turned off so
 * that AddPadding and RemovePadding set the padding. The constructor checks the key and IV lengths
 * and then sets the context up. TransformBlock passes only whole blocks to EVP_CipherUpdate.
 * TransformFinalBlock copies its input and pads it when encrypting. It then sends the copy through
 * TransformBlock and EVP_CipherFinal_ex, and strips the padding after decrypting.
 */
#include "crypto/SymmetricTransform.h"

#include "crypto/Modes.h"
#include "crypto/Padding.h"

#include <boost/format.hpp>

#include <climits>
#include <stdexcept>

namespace Tessal::Security::Cryptography {

namespace {

// Rounds count up to a multiple of block: 13 bytes with 8-byte blocks gives (13 + 7) / 8 * 8 = 16.
std::size_t RoundUp(std::size_t count, std::size_t block) {
    return (count + block - 1) / block * block;
}

void RequireLength(const ByteVector& bytes, int needed, const char* what, const EVP_CIPHER* cipher) {
    if (bytes.size() < static_cast<std::size_t>(needed))
        throw std::invalid_argument((boost::format("%s 需要 %d 字节的%s，只有 %d 字节！") %
                                     EVP_CIPHER_get0_name(cipher) % needed % what % bytes.size())
                                        .str());
}

} // namespace

SymmetricTransform::SymmetricTransform(int paddingMode, bool encrypt, const EVP_CIPHER* cipher,
                                       const ByteVector& key, const ByteVector& iv)
    : Context(EVP_CIPHER_CTX_new()), Padding(paddingMode) {
    // OpenSSL reads as many key and IV bytes as the cipher needs, so shorter vectors are refused here.
    RequireLength(key, EVP_CIPHER_get_key_length(cipher), "密钥", cipher);
    RequireLength(iv, EVP_CIPHER_get_iv_length(cipher), "初始化向量", cipher);
    const int enc = encrypt ? 1 : 0;
    // The cipher is set first, then padding is turned off, and only then are the key and IV given.
    // An empty IV is passed as nullptr, which the length check allows only for a cipher whose IV
    // length is 0.
    if (!Context || EVP_CipherInit_ex(Context.get(), cipher, nullptr, nullptr, nullptr, enc) != 1 ||
        EVP_CIPHER_CTX_set_padding(Context.get(), 0) != 1 ||
        EVP_CipherInit_ex(Context.get(), nullptr, nullptr, key.data(), iv.empty() ? nullptr : iv.data(),
                          enc) != 1)
        throw std::runtime_error((boost::format("初始化 %s 出错！") % EVP_CIPHER_get0_name(cipher)).str());
}

int SymmetricTransform::InputBlockSize() const {
    return EVP_CIPHER_CTX_get_block_size(Context.get());
}

int SymmetricTransform::OutputBlockSize() const {
    return EVP_CIPHER_CTX_get_block_size(Context.get());
}

int SymmetricTransform::TransformBlock(const ByteVector& input, int inputOffset, int inputCount,
                                       ByteVector& output, int outputOffset) {
    if (!RangeFits(input.size(), Unsigned(inputOffset), Unsigned(inputCount)))
        throw std::invalid_argument("SymmetricTransform::TransformBlock() 参数有误！");
    const auto in = static_cast<std::size_t>(InputBlockSize());
    const std::size_t count = Unsigned(inputCount);
    // The output room the input needs, counted in whole blocks: 20 bytes with 8-byte blocks needs
    // 24. It is checked before the partial-block test below, so a short output throws even when
    // nothing would be written.
    const std::size_t need = static_cast<std::size_t>(OutputBlockSize()) * RoundUp(count, in) / in;
    if (!RangeFits(output.size(), Unsigned(outputOffset), need))
        throw std::out_of_range("SymmetricTransform::TransformBlock() 输出超出范围！");
    // Empty input or a partial block writes nothing and leaves the context untouched, and the
    // caller sees 0.
    if (count == 0 || count % in != 0)
        return 0;
    int written = 0;
    if (EVP_CipherUpdate(Context.get(), output.data() + outputOffset, &written, input.data() + inputOffset,
                         inputCount) != 1)
        throw std::runtime_error("加解密出错！");
    // Returns the computed block count in bytes rather than the written count OpenSSL reports.
    return static_cast<int>(need);
}

ByteVector SymmetricTransform::TransformFinalBlock(const ByteVector& input, int inputOffset, int inputCount) {
    if (!RangeFits(input.size(), Unsigned(inputOffset), Unsigned(inputCount)))
        throw std::invalid_argument("SymmetricTransform::TransformFinalBlock() 参数有误！");
    const auto in = static_cast<std::size_t>(InputBlockSize());
    const bool encrypting = EVP_CIPHER_CTX_is_encrypting(Context.get()) == 1;
    // A copy, because padding grows it.
    ByteVector work(input.begin() + inputOffset, input.begin() + inputOffset + inputCount);
    if (encrypting && Padding != PaddingMode::None)
        AddPadding(work, Padding, in);
    // TransformBlock takes an int count, so padded data beyond INT_MAX cannot be passed on.
    if (work.size() > static_cast<std::size_t>(INT_MAX))
        throw std::invalid_argument("SymmetricTransform::TransformFinalBlock() 参数有误！");
    // Tested after padding, so this catches encryption without padding whose length is not whole
    // blocks.
    if (encrypting && work.size() % in != 0)
        // Without padding such data cannot be encrypted; an empty result would lose it unnoticed.
        throw std::invalid_argument("不填充时数据长度必须是块大小的整数倍！");
    ByteVector result(static_cast<std::size_t>(OutputBlockSize()) * RoundUp(work.size(), in) / in);
    // A nonzero return means every byte was processed. Only then is the context finished, and
    // whatever EVP_CipherFinal_ex writes goes to scratch and is not used.
    if (TransformBlock(work, 0, static_cast<int>(work.size()), result, 0) != 0) {
        unsigned char scratch[EVP_MAX_BLOCK_LENGTH];
        int written = 0;
        if (EVP_CipherFinal_ex(Context.get(), scratch, &written) != 1)
            throw std::runtime_error("完成加解密出错！");
    } else {
        result.clear(); // nothing at all, or ciphertext that is not whole blocks
    }
    // Padding is removed from the decrypted blocks using the output block size.
    if (!encrypting && Padding != PaddingMode::None)
        RemovePadding(result, Padding, static_cast<std::size_t>(OutputBlockSize()));
    return result;
}

} // namespace Tessal::Security::Cryptography
