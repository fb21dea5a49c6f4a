// Base64 transforms: RFC 4648 vectors, the 64-character lines, malformed text, ranges and room.
#include "crypto/Base64Transform.h"
#include "tests/crypto/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Tessal::Security::Cryptography;
using namespace CryptoTest;

namespace {

std::string Encode(const ByteVector& data) {
    // The whole buffer goes through one final-block call, and the bytes that come back are the
    // text.
    const ByteVector text = ToBase64Transform().TransformFinalBlock(data, 0, static_cast<int>(data.size()));
    return std::string(text.begin(), text.end());
}

ByteVector Decode(std::string_view text) {
    // The count is the number of characters in the text, one byte each.
    return FromBase64Transform().TransformFinalBlock(Bytes(text), 0, static_cast<int>(text.size()));
}

ByteVector Counting(std::size_t length) {
    // The bytes are not a single repeated value, and the cast wraps each to 0..255: i = 0 gives 3,
    // i = 1 gives 10 and i = 37 gives 262, which wraps to 6.
    ByteVector data(length);
    for (std::size_t i = 0; i < length; ++i)
        data[i] = static_cast<unsigned char>(i * 7 + 3);
    return data;
}

std::string WithoutLineFeeds(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

} // namespace

TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"},
                                                         {"abc", "YWJj"}};
    for (const auto& [plain, text] : cases) {
        // Each case is checked in both directions: 1 byte gives 2 characters and "==", 2 bytes
        // give 3 characters and "=".
        EXPECT_EQ(Encode(Bytes(plain)), text);
        EXPECT_EQ(Decode(text), Bytes(plain));
    }
    EXPECT_EQ(ToBase64Transform().InputBlockSize(), 3);
    EXPECT_EQ(ToBase64Transform().OutputBlockSize(), 4);
    EXPECT_EQ(FromBase64Transform().InputBlockSize(), 4);
    EXPECT_EQ(FromBase64Transform().OutputBlockSize(), 3);
}

TEST(Base64, LinesOf64CharactersWithoutATrailingLineFeed) {
    struct Case {
        std::size_t bytes;
        std::vector<std::size_t> lines; // lengths of the lines, joined by single line feeds
    };
    // Every 3 bytes become 4 characters, and lines hold 64: 47 or 48 bytes give 16 groups, which
    // is exactly one line; 49 bytes give 17 groups, so 64 + 4 characters.
    const Case cases[] = {{1, {4}}, {47, {64}}, {48, {64}}, {49, {64, 4}}, {96, {64, 64}}, {97, {64, 64, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string text = Encode(Counting(c.bytes));
        std::size_t start = 0;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const std::size_t end = text.find('\n', start);
            EXPECT_EQ((end == std::string::npos ? text.size() : end) - start, c.lines[i]);
            // On the last line end is npos and start wraps around, but the loop ends there, so the
            // value is never used.
            start = end + 1;
            // Only the last line may end without a line feed.
            EXPECT_EQ(end == std::string::npos, i + 1 == c.lines.size());
        }
    }
    // The line feed is at index 64, and the last group covers indexes 65 to 68: two characters and
    // then the "==" padding.
    EXPECT_EQ(Encode(Counting(49)).substr(67), "==");
}

TEST(Base64, DecodingSkipsLineFeedsAndNeedsNone) {
    // The lengths sit on both sides of the 48-byte line boundary and go well past it.
    for (std::size_t length : {0u, 1u, 47u, 48u, 49u, 95u, 96u, 200u, 301u, 1000u}) {
        SCOPED_TRACE(length);
        const ByteVector data = Counting(length);
        const std::string text = Encode(data);
        EXPECT_EQ(Decode(text), data);
        // Text that lost its line feeds (as in a web address) decodes to all of its bytes too.
        EXPECT_EQ(Decode(WithoutLineFeeds(text)), data);
    }
}

TEST(Base64, MalformedTextStopsTheDecoderWithoutAnError) {
    // Decoding stops at the first character outside the alphabet and returns the bytes decoded
    // before it.
    EXPECT_EQ(Decode("Zm9vYmFy*Zm9v"), Bytes("foobar"));
    EXPECT_EQ(Decode("*Zm9v"), Bytes(""));
    const std::string lines = Encode(Counting(100));
    // The first 65 characters are one full line of 48 bytes and its line feed, so a bad character
    // placed right after them leaves only those 48 bytes.
    EXPECT_EQ(Decode(lines.substr(0, 65) + "!" + lines.substr(65)), Counting(48));
}

TEST(Base64, RangesAreChecked) {
    const ByteVector input = Bytes("abcdef");
    ByteVector output(64);
    ToBase64Transform encoder;
    // Offset 4 plus count 3 runs past the 6 input bytes.
    ExpectThrowText<std::invalid_argument>([&] { encoder.TransformBlock(input, 4, 3, output, 0); },
                                           "Base64Impl::Base64Core() 参数有误！");
    ExpectThrowText<std::invalid_argument>([&] { encoder.TransformBlock(input, -1, 2, output, 0); },
                                           "Base64Impl::Base64Core() 参数有误！");
    // Three bytes need room for four characters, a line feed and the terminating zero.
    ByteVector five(5);
    // Five bytes are one short of the 4 + 1 + 1 that three input bytes need.
    ExpectThrowText<std::out_of_range>([&] { encoder.TransformBlock(input, 0, 3, five, 0); },
                                       "Base64Impl::Base64Core() 输出超出范围！");
    // Offset 60 leaves only 4 of the 64 output bytes.
    ExpectThrowText<std::out_of_range>([&] { encoder.TransformBlock(input, 0, 3, output, 60); },
                                       "Base64Impl::Base64Core() 输出超出范围！");
    ExpectThrowText<std::invalid_argument>([&] { encoder.TransformFinalBlock(input, 5, 2); },
                                           "Base64Impl::Base64Final() 参数有误！");
    // Offset 7 lies past the 6 input bytes, even though the count is zero.
    ExpectThrowText<std::invalid_argument>([&] { FromBase64Transform().TransformFinalBlock(input, 7, 0); },
                                           "Base64Impl::Base64Final() 参数有误！");
}

TEST(Base64, BlocksThenFinalBlockEqualOneCall) {
    // What earlier blocks leave in the context must neither overrun the next block's room nor be lost
    // by an empty final block.
    const auto inPieces = [](std::shared_ptr<ICryptoTransform> transform, const ByteVector& input,
                             std::initializer_list<int> pieces) {
        ByteVector result;
        int offset = 0;
        for (int piece : pieces) {
            // The room is filled with 0xEE, so only the first written bytes are kept and anything
            // left over stays out of the result.
            ByteVector room(512, 0xEE);
            const int written = transform->TransformBlock(input, offset, piece, room, 0);
            result.insert(result.end(), room.begin(), room.begin() + written);
            offset += piece;
        }
        const ByteVector last =
            transform->TransformFinalBlock(input, offset, static_cast<int>(input.size()) - offset);
        result.insert(result.end(), last.begin(), last.end());
        return result;
    };
    const ByteVector data = Counting(150);
    const ByteVector text = Bytes(Encode(data));
    // The pieces take 111 of the 150 bytes, and the final block encodes the remaining 39 together
    // with whatever the context still holds.
    EXPECT_EQ(inPieces(std::make_shared<ToBase64Transform>(), data, {47, 1, 50, 13}), text);
    EXPECT_EQ(inPieces(std::make_shared<FromBase64Transform>(), text, {47, 1, 70, 13}), data);
    // The whole input goes in as one block and the final block is empty, so everything the context
    // buffered must come out of that empty call.
    EXPECT_EQ(inPieces(std::make_shared<ToBase64Transform>(), Counting(47), {47}),
              Bytes(Encode(Counting(47))));
    const ByteVector head(text.begin(), text.begin() + 44);
    // 44 characters are 11 groups with no line feed among them, which decode to 11 × 3 = 33 bytes.
    EXPECT_EQ(inPieces(std::make_shared<FromBase64Transform>(), head, {44}), Counting(33));
}
