/*
 * Checks that a received block, a stored frame without its leading length word, reaches the
 * handler as a packet only when it opens and its PacketLength matches; any other block returns
 * false, dispatches nothing and leaves a trace line.
 */
#include "quote/ReceivedPacket.h"

#include "tests/quote/TestBytes.h"
#include "tests/quote/TraceCapture.h"

#include <gtest/gtest.h>

using namespace quote;

namespace {

// StoredFrame gives a length word, two size words, the packet and a zero byte; dropping the first
// 4 bytes leaves a block whose packet starts at offset 8 and ends one byte before the block's end.
std::string StoredBlock(std::string_view packet) {
    return StoredFrame(packet).substr(4);
}

} // namespace

// 0xFFFFFFF4 is -12 as a signed PacketLength, which cannot match the 12-byte packet.
TEST(ProcessPacket, DispatchesOnlyPacketsThatAreWhole) {
    struct Case {
        const char* Name;
        std::string Block;
        PacketFault Fault;
        std::string Trace; // the start of the trace line
    };
    const Case cases[] = {
        {"heartbeat echo", StoredBlock(Packet(1)), PacketFault::None, ""},
        {"block shorter than 9", std::string(8, '\0'), PacketFault::DoesNotUnpack, "解压出现问题\n"},
        {"block that does not unpack", Le32s({5, 5}) + std::string(1, '\0'), PacketFault::DoesNotUnpack,
         "解压出现问题\n"},
        {"unpacks to 8 bytes", StoredBlock(Le32s({8, 1})), PacketFault::ShorterThanHeader, "解压出现问题2\n"},
        {"PacketLength beyond the packet", StoredBlock(Le32s({200, 1, 102}) + std::string(58, 'n')),
         PacketFault::LengthMismatch, "丢弃长度不符的包："},
        {"PacketLength short of the packet", StoredBlock(Le32s({12, 1, 11}) + std::string(50, 'k')),
         PacketFault::LengthMismatch, "丢弃长度不符的包："},
        {"negative PacketLength", StoredBlock(Le32s({0xFFFFFFF4, 1, 1})), PacketFault::LengthMismatch,
         "丢弃长度不符的包："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TraceCapture trace;
        std::vector<std::string> dispatched;
        const bool ok =
            ProcessPacket(c.Block, [&](std::string_view packet) { dispatched.emplace_back(packet); });
        EXPECT_EQ(OpenPacket(c.Block).Fault, c.Fault);
        if (c.Fault == PacketFault::None) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(dispatched, std::vector<std::string>{c.Block.substr(8, c.Block.size() - 9)});
        } else {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(dispatched.empty());
            EXPECT_TRUE(trace.AnyStartsWith(c.Trace));
        }
    }
}
