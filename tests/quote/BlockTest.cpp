/*
 * Checks the block and frame format that Block packs and unpacks. A frame is a 4-byte BlockLength
 * followed by a block: PackedLength, PlainLength, the packed bytes and one zero pad byte. So
 * BlockLength is PackedLength plus 9. Small or incompressible packets are stored with both lengths
 * equal, and others go out as zlib. The unpacker is also fed hand-built blocks that probe each
 * length limit and zlib failure.
 */
#include "quote/Block.h"

#include "tests/quote/TestBytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace quote;

namespace {

std::string ZlibCompress(std::string_view data) {
    // compressBound is zlib's worst-case output size; the string is then shrunk to what compress
    // actually wrote.
    uLongf length = compressBound(data.size());
    std::string out(length, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &length,
                       reinterpret_cast<const Bytef*>(data.data()), data.size()),
              Z_OK);
    out.resize(length);
    return out;
}

std::string Block(std::uint32_t packed, std::uint32_t plain, std::string_view bytes) {
    return Le32(packed) + Le32(plain) + std::string(bytes) + std::string(1, '\0');
}

} // namespace

TEST(Block, HeartbeatGoesOutStoredAsTheKnownFrame) {
    auto frame = PackFrame(Le32s({12, 1, 1}));
    ASSERT_TRUE(frame);
    // A stored twelve-byte packet: BlockLength 0x15 is 12 + 9, then PackedLength and PlainLength
    // are both 12, followed by the packet and the pad.
    EXPECT_EQ(*frame, Le32s({0x15, 12, 12, 12, 1, 1}) + std::string(1, '\0'));
}

TEST(Block, CompressiblePacketGoesOutAsZlibBlock) {
    // The configuration request: a 70-byte node request that zlib shrinks.
    std::string packet = Le32s({70, 1, 102}) + FieldText("Root\\System\\Config.xml|1,1,0,5", 58);
    auto frame = PackFrame(packet);
    ASSERT_TRUE(frame);
    const std::string_view f = *frame;
    // Only the low two bytes are read, which is enough for a packet this small.
    const std::uint32_t n = static_cast<unsigned char>(f[0]) | static_cast<unsigned char>(f[1]) << 8;
    const std::uint32_t c = static_cast<unsigned char>(f[4]) | static_cast<unsigned char>(f[5]) << 8;
    EXPECT_LT(c, 70u);
    // For example, if zlib gives c = 40, BlockLength is 49 and the whole frame is 53 bytes.
    EXPECT_EQ(n, c + 9);
    EXPECT_EQ(f.size(), n + 4);
    EXPECT_EQ(f.substr(0, 12), Le32(n) + Le32(c) + Le32(70));
    EXPECT_EQ(f.back(), '\0');

    // The block is exactly what PackBlock gives, and what any zlib inflater reads back.
    auto block = PackBlock(packet);
    ASSERT_TRUE(block);
    EXPECT_EQ(f.substr(4), *block);
    std::string inflated(70, '\0');
    uLongf inflatedLength = 70;
    // The zlib data starts after BlockLength, PackedLength and PlainLength, at byte 12.
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflatedLength,
                         reinterpret_cast<const Bytef*>(f.data() + 12), c),
              Z_OK);
    EXPECT_EQ(inflated, packet);
}

TEST(Block, RoundTripsStoredAndZlib) {
    struct Case {
        const char* Name;
        std::string Packet;
        bool Stored;
    };
    const Case cases[] = {
        {"one byte", "x", true},
        {"heartbeat", Le32s({12, 1, 1}), true},
        {"random 100000", RandomBytes(100000), true},
        {"text 100000", std::string(100000, 'a'), false},
        {"node data",
         Le32s({2070, 1, 102}) + FieldText("Root\\SH\\HQ\\000001.RPT", 58) + std::string(2000, '\3'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto block = PackBlock(c.Packet);
        ASSERT_TRUE(block);
        const std::uint32_t u = static_cast<std::uint32_t>(c.Packet.size());
        if (c.Stored)
            EXPECT_EQ(*block, Block(u, u, c.Packet));
        else
            EXPECT_LT(block->size(), c.Packet.size() + 9);
        auto packet = UnpackBlock(*block);
        ASSERT_TRUE(packet) << packet.GetError().Message;
        EXPECT_EQ(*packet, c.Packet);
    }
}

TEST(Block, EmptyPacketIsNotPacked) {
    EXPECT_FALSE(PackBlock(""));
    EXPECT_FALSE(PackFrame(""));
}

TEST(Block, UnpacksWhatTheServerSends) {
    const std::string text(5000, 'q');
    const std::string zlib = ZlibCompress(text);
    struct Case {
        const char* Name;
        std::string Block;
        bool Unpacks;
        std::string Packet;
    };
    // A PackedLength of 3 over "ab" takes in the pad byte and yields three bytes, while 4 runs
    // past the block. Lengths with the top bit set, a PlainLength over 64 MiB, and zlib output
    // longer than PlainLength all fail. Shorter zlib output is zero-filled up to PlainLength.
    const Case cases[] = {
        {"stored although it would compress", Block(5000, 5000, text), true, text},
        {"zlib", Block(static_cast<std::uint32_t>(zlib.size()), 5000, zlib), true, text},
        {"zlib without the pad byte", Le32s({static_cast<std::uint32_t>(zlib.size()), 5000}) + zlib, true,
         text},
        {"zlib shorter than PlainLength keeps PlainLength",
         Block(static_cast<std::uint32_t>(zlib.size()), 5004, zlib), true, text + std::string(4, '\0')},
        {"stored empty", Block(0, 0, ""), true, ""},
        {"shorter than 9", std::string(8, '\0'), false, ""},
        {"PackedLength beyond the block", Block(4, 4, "ab"), false, ""},
        {"PackedLength reaching into the pad", Block(3, 3, "ab"), true, std::string("ab\0", 3)},
        {"negative PackedLength", Block(0xFFFFFFFF, 4, "abcd"), false, ""},
        {"negative PlainLength", Block(4, 0xFFFFFFF0, "abcd"), false, ""},
        {"PlainLength above the limit",
         Block(static_cast<std::uint32_t>(zlib.size()), 64 * 1024 * 1024 + 1, zlib), false, ""},
        {"zlib longer than PlainLength", Block(static_cast<std::uint32_t>(zlib.size()), 4999, zlib), false,
         ""},
        {"damaged zlib", Block(6, 100, "\x78\x9c\xff\xff\xff\xff"), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto packet = UnpackBlock(c.Block);
        ASSERT_EQ(static_cast<bool>(packet), c.Unpacks);
        if (c.Unpacks)
            EXPECT_EQ(*packet, c.Packet);
        else
            EXPECT_FALSE(packet.GetError().Message.empty());
    }
}
