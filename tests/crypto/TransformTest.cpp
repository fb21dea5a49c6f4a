// Block transforms: the four paddings both ways, decryption failures, ranges and chaining.
#include "crypto/DES.h"
#include "crypto/SymmetricTransform.h"
#include "tests/crypto/TestSupport.h"

#include <gtest/gtest.h>

using namespace Tessal::Security::Cryptography;
using namespace CryptoTest;

namespace {

// The same key and IV bytes as SystemCipherDescriptor.
const ByteVector Key = Bytes("58302614");
const ByteVector IV = Bytes("TQBXTQBX");

// Returns a fresh DES transform with the given padding, in CBC unless a mode is given.
std::shared_ptr<ICryptoTransform> Des(bool encrypt, int padding, int mode = CipherMode::CBC) {
    DESCryptoServiceProvider des;
    des.SetMode(mode);
    des.SetPadding(padding);
    return encrypt ? des.CreateEncryptor(Key, IV) : des.CreateDecryptor(Key, IV);
}

// What the cipher carries: data encrypted with a padding mode and decrypted without padding.
ByteVector Padded(int padding, const ByteVector& data) {
    // Decrypting with None leaves the padding in place, so the result is the data followed by the
    // bytes that the padding mode added.
    return FinalBlock(Des(false, PaddingMode::None), FinalBlock(Des(true, padding), data));
}

} // namespace

// PKCS7 adds n bytes of value n to reach the next multiple of 8, and a whole block when the length
// is already one: 8 bytes gain eight 08 bytes. ANSIX923 writes zeros and then the count. Zeros
// also adds a whole block to 16 aligned bytes.
TEST(Padding, EncryptingAppendsTheModesBytes) {
    struct Case {
        int padding;
        std::size_t length;
        const char* padHex; // the bytes appended after the data
    };
    const Case cases[] = {
        {PaddingMode::PKCS7, 0, "0808080808080808"},
        {PaddingMode::PKCS7, 5, "030303"},
        {PaddingMode::PKCS7, 8, "0808080808080808"},
        {PaddingMode::PKCS7, 15, "01"},
        {PaddingMode::ANSIX923, 5, "000003"},
        {PaddingMode::ANSIX923, 8, "0000000000000008"},
        {PaddingMode::Zeros, 5, "000000"},
        {PaddingMode::Zeros, 16, "0000000000000000"},
        {9, 5, "000000"}, // an unknown mode pads like Zeros
        {PaddingMode::None, 16, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.padding << "/" << c.length);
        const ByteVector data(c.length, 0x61);
        const ByteVector padded = Padded(c.padding, data);
        ASSERT_GE(padded.size(), c.length);
        // The data must come through unchanged ahead of the padding.
        EXPECT_EQ(ByteVector(padded.begin(), padded.begin() + static_cast<std::ptrdiff_t>(c.length)), data);
        EXPECT_EQ(ToHex(ByteVector(padded.begin() + static_cast<std::ptrdiff_t>(c.length), padded.end())),
                  c.padHex);
    }
    // ISO 10126: random filler, then the pad length.
    const ByteVector iso = Padded(PaddingMode::ISO10126, ByteVector(5, 0x61));
    ASSERT_EQ(iso.size(), 8u);
    // Five data bytes need 3 bytes of padding, so the last byte is 3 whatever the filler.
    EXPECT_EQ(iso.back(), 3);
}

// Every padding, Zeros included, adds 1 to 8 bytes, so 8 bytes encrypt to 16. The data bytes run
// upward from 0x30 and are never zero, so removing Zeros padding cannot eat any data.
TEST(Padding, EveryModeRoundTrips) {
    const int modes[] = {PaddingMode::PKCS7, PaddingMode::ANSIX923, PaddingMode::ISO10126,
                         PaddingMode::Zeros};
    for (int padding : modes)
        for (std::size_t length = 0; length <= 17; ++length) {
            SCOPED_TRACE(testing::Message() << padding << "/" << length);
            ByteVector data(length);
            for (std::size_t i = 0; i < length; ++i)
                data[i] = static_cast<unsigned char>(0x30 + i);
            const ByteVector cipher = FinalBlock(Des(true, padding), data);
            EXPECT_EQ(cipher.size(), (length / 8 + 1) * 8);
            EXPECT_EQ(FinalBlock(Des(false, padding), cipher), data);
        }
}

// Sixteen bytes ending in two zeros gain a whole zero block and come back intact, because only the
// last block is stripped. Thirteen bytes ending in two zeros share their last block with three
// padding zeros, so all five zeros are stripped and 11 bytes come back.
TEST(Padding, ZerosRemovesAtMostOneBlockOfZeros) {
    const ByteVector sixteen = FromHex("0102030405060708090a0b0c0d0e0000");
    const ByteVector cipher = FinalBlock(Des(true, PaddingMode::Zeros), sixteen);
    EXPECT_EQ(cipher.size(), 24u);
    EXPECT_EQ(FinalBlock(Des(false, PaddingMode::Zeros), cipher), sixteen);
    const ByteVector thirteen = FromHex("0102030405060708090a0b0000");
    EXPECT_EQ(FinalBlock(Des(false, PaddingMode::Zeros), FinalBlock(Des(true, PaddingMode::Zeros), thirteen)),
              FromHex("0102030405060708090a0b"));
}

// Each case encrypts its plain last block without padding and then decrypts with the case's
// padding. A last byte of 0 or above 8 gives the last-byte error. A good count with wrong filler
// gives the other error, since ANSIX923 needs zeros before the count while ISO10126 takes any
// filler. A full block of 08 leaves nothing, and None and Zeros keep a block that has no trailing
// zeros.
TEST(Padding, DecryptingChecksThePadding) {
    struct Case {
        int padding;
        const char* lastBlockHex; // the plain last block that the cipher text carries
        const char* result;       // hex of the result, or nullptr for an error
        const char* error;
    };
    const char* lastByte = "最后一字节填充数据有误";
    const char* pad = "填充数据有误";
    const Case cases[] = {
        {PaddingMode::PKCS7, "0102030405060709", nullptr, lastByte},
        {PaddingMode::PKCS7, "0102030405060700", nullptr, lastByte},
        {PaddingMode::ANSIX923, "0102030405060709", nullptr, lastByte},
        {PaddingMode::ISO10126, "0102030405060700", nullptr, lastByte},
        {PaddingMode::PKCS7, "0102030405010203", nullptr, pad},
        {PaddingMode::PKCS7, "0102030405030303", "0102030405", nullptr},
        {PaddingMode::ISO10126, "0102030405010203", "0102030405", nullptr},
        {PaddingMode::ANSIX923, "0102030405000003", "0102030405", nullptr},
        {PaddingMode::ANSIX923, "0102030405030303", nullptr, pad},
        {PaddingMode::PKCS7, "0808080808080808", "", nullptr},
        {7, "0102030405060701", nullptr, pad}, // an unknown mode never passes
        {PaddingMode::Zeros, "0102030405060708", "0102030405060708", nullptr},
        {PaddingMode::None, "0102030405060709", "0102030405060709", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.padding << "/" << c.lastBlockHex);
        // One block with None encrypts to one block, so decryption sees exactly the given plain
        // block.
        const ByteVector cipher = FinalBlock(Des(true, PaddingMode::None), FromHex(c.lastBlockHex));
        if (c.result)
            EXPECT_EQ(ToHex(FinalBlock(Des(false, c.padding), cipher)), c.result);
        else
            ExpectThrowText<std::runtime_error>([&] { FinalBlock(Des(false, c.padding), cipher); }, c.error);
    }
}

// Seven cipher bytes, less than one block, decrypt to nothing for every padding from None to
// ISO10126. Empty input encrypts to nothing with None.
TEST(Padding, CipherTextOfPartialBlocksDecryptsToNothing) {
    const ByteVector seven(7, 0x55);
    for (int padding = PaddingMode::None; padding <= PaddingMode::ISO10126; ++padding)
        EXPECT_TRUE(FinalBlock(Des(false, padding), seven).empty()) << padding;
    EXPECT_TRUE(FinalBlock(Des(true, PaddingMode::None), {}).empty());
    // Encrypting without padding would lose a partial block: refused instead of an empty result.
    ExpectThrowText<std::invalid_argument>([&] { FinalBlock(Des(true, PaddingMode::None), seven); },
                                           "不填充时数据长度必须是块大小的整数倍！");
}

// CFB and OFB have a block size of 1, so PKCS7 adds a single 01 byte and Zeros adds a single byte
// too: 5 bytes become 6.
TEST(Padding, StreamModesPadOneByte) {
    for (int mode : {CipherMode::CFB, CipherMode::OFB}) {
        const ByteVector cipher = FinalBlock(Des(true, PaddingMode::PKCS7, mode), Bytes("abcde"));
        ASSERT_EQ(cipher.size(), 6u);
        EXPECT_EQ(FinalBlock(Des(false, PaddingMode::None, mode), cipher), Bytes("abcde\x01"));
        EXPECT_EQ(FinalBlock(Des(false, PaddingMode::PKCS7, mode), cipher), Bytes("abcde"));
        EXPECT_EQ(FinalBlock(Des(true, PaddingMode::Zeros, mode), Bytes("abcde")).size(), 6u);
    }
}

// An inputCount of 16 at offset 8 runs past the 16-byte input, and an output offset of 1 leaves 15
// bytes for 16. For the final block, offset 9 plus 8 bytes reaches 17.
TEST(Transform, RangesAreChecked) {
    auto encryptor = Des(true, PaddingMode::None);
    const ByteVector input(16, 0x11);
    ByteVector output(16);
    const char* blockRange = "SymmetricTransform::TransformBlock() 参数有误！";
    ExpectThrowText<std::invalid_argument>([&] { encryptor->TransformBlock(input, 8, 16, output, 0); },
                                           blockRange);
    ExpectThrowText<std::invalid_argument>([&] { encryptor->TransformBlock(input, -8, 16, output, 0); },
                                           blockRange);
    ExpectThrowText<std::out_of_range>([&] { encryptor->TransformBlock(input, 0, 16, output, 1); },
                                       "SymmetricTransform::TransformBlock() 输出超出范围！");
    ExpectThrowText<std::out_of_range>([&] { encryptor->TransformBlock(input, 0, 8, output, -8); },
                                       "SymmetricTransform::TransformBlock() 输出超出范围！");
    ExpectThrowText<std::invalid_argument>([&] { encryptor->TransformFinalBlock(input, 9, 8); },
                                           "SymmetricTransform::TransformFinalBlock() 参数有误！");
    ExpectThrowText<std::invalid_argument>([&] { encryptor->TransformFinalBlock(input, 0, -1); },
                                           "SymmetricTransform::TransformFinalBlock() 参数有误！");

    // A partial block is not processed, but its rounded-up size must still fit.
    ByteVector fifteen(15, 0xEE);
    // Twelve bytes round up to 16, which exceeds the 15-byte output.
    ExpectThrowText<std::out_of_range>([&] { encryptor->TransformBlock(input, 0, 12, fifteen, 0); },
                                       "SymmetricTransform::TransformBlock() 输出超出范围！");
    // With room for 16, the call returns 0 and leaves the output all zeros.
    EXPECT_EQ(encryptor->TransformBlock(input, 0, 12, output, 0), 0);
    EXPECT_EQ(output, ByteVector(16, 0));
}

TEST(Transform, BlocksAndFinalBlockChainLikeOneCall) {
    const ByteVector plain = Bytes("block one block two and the rest");
    // The 32 bytes with PKCS7 encrypt to 40 in one call.
    const ByteVector whole = FinalBlock(Des(true, PaddingMode::PKCS7), plain);

    auto encryptor = Des(true, PaddingMode::PKCS7);
    ByteVector pieces(4 + 16);
    // The first two blocks are written at output offset 4 and 16 bytes are reported; the 4 leading
    // bytes are removed afterwards.
    EXPECT_EQ(encryptor->TransformBlock(plain, 0, 16, pieces, 4), 16);
    pieces.erase(pieces.begin(), pieces.begin() + 4);
    // The same encryptor carries the chain into the final call, which returns the last 16 bytes
    // plus a padding block, 24 bytes in all.
    const ByteVector rest = encryptor->TransformFinalBlock(plain, 16, static_cast<int>(plain.size()) - 16);
    pieces.insert(pieces.end(), rest.begin(), rest.end());
    EXPECT_EQ(pieces, whole);
}

namespace {

// A real cipher transform that claims to take one block at a time.
struct OneBlockAtATime : ICryptoTransform {
    // Wraps a real DES transform and reports that it cannot take several blocks at once. It counts
    // TransformBlock calls, so the test can see how ApplyTransform divides the data.
    explicit OneBlockAtATime(std::shared_ptr<ICryptoTransform> inner) : Inner(std::move(inner)) {}
    bool CanReuseTransform() const override { return true; }
    bool CanTransformMultipleBlocks() const override { return false; }
    int InputBlockSize() const override { return Inner->InputBlockSize(); }
    int OutputBlockSize() const override { return Inner->OutputBlockSize(); }
    int TransformBlock(const ByteVector& input, int inputOffset, int inputCount, ByteVector& output,
                       int outputOffset) override {
        // Every block call must carry exactly one block.
        EXPECT_EQ(inputCount, InputBlockSize());
        ++Blocks;
        return Inner->TransformBlock(input, inputOffset, inputCount, output, outputOffset);
    }
    ByteVector TransformFinalBlock(const ByteVector& input, int inputOffset, int inputCount) override {
        // The final call must get at least one byte.
        EXPECT_GT(inputCount, 0);
        return Inner->TransformFinalBlock(input, inputOffset, inputCount);
    }
    std::shared_ptr<ICryptoTransform> Inner;
    int Blocks = 0;
};

} // namespace

// For each length, ApplyTransform in place must equal one final call. Through the wrapper it must
// make (length - 1) / 8 block calls and keep the last 1 to 8 bytes for the final call: 8 gives 0
// calls, 16 gives 1, and 23 gives 2 with 7 bytes left.
TEST(Transform, ApplyTransformGoesBlockByBlockWhenItMust) {
    for (std::size_t length : {1u, 8u, 9u, 16u, 23u}) {
        SCOPED_TRACE(length);
        const ByteVector plain(length, 0x42);
        ByteVector whole = plain;
        ApplyTransform(whole, Des(true, PaddingMode::PKCS7));
        EXPECT_EQ(whole, FinalBlock(Des(true, PaddingMode::PKCS7), plain));

        auto stepwise = std::make_shared<OneBlockAtATime>(Des(true, PaddingMode::PKCS7));
        ByteVector data = plain;
        ApplyTransform(data, stepwise);
        EXPECT_EQ(data, whole);
        EXPECT_EQ(stepwise->Blocks,
                  static_cast<int>((length - 1) / 8)); // the last block goes to the final call
    }
    ByteVector untouched = Bytes("same");
    // A null transform must leave the data as it is.
    ApplyTransform(untouched, nullptr);
    EXPECT_EQ(untouched, Bytes("same"));
}
