/*
 * Tests CFrameReader, which buffers received bytes. On each ProcessBuffer call it hands every
 * whole frame's block to a handler in order, keeping any trailing partial frame for the next
 * Append. Frames are built with PackFrame, and most tests decode them through ProcessPacket, so
 * packets come out exactly as sent. The cases cover arbitrary receive splits, trace lines, length
 * limits that mark the stream corrupt, a block that fails to unpack, and handlers that re-enter
 * ProcessBuffer or call Clear.
 */
#include "quote/FrameReader.h"

#include "quote/Block.h"
#include "quote/ReceivedPacket.h"
#include "tests/quote/TestBytes.h"
#include "tests/quote/TraceCapture.h"

#include <gtest/gtest.h>

using namespace quote;

namespace {

// A reader wired as CMySocket wires it: every block goes through ProcessPacket to a dispatcher
// that keeps the packets.
struct Receiver {
    CFrameReader Reader;
    std::vector<std::string> Packets;

    // Appends the bytes and then runs one ProcessBuffer call, as a socket receive would, returning
    // the reader's verdict on the stream.
    StreamState Receive(std::string_view bytes) {
        Reader.Append(bytes);
        return Reader.ProcessBuffer([this](std::string_view block) {
            ProcessPacket(block, [this](std::string_view packet) { Packets.emplace_back(packet); });
        });
    }
};

std::string Frame(std::string_view packet) {
    auto frame = PackFrame(packet);
    EXPECT_TRUE(frame);
    return *frame;
}

// Stored and zlib frames of several sizes.
std::vector<std::string> MixedPackets() {
    // Sizes range from a bare packet to 70000 random bytes, so both stored and zlib frames appear,
    // including frames far larger than the small receive chunks.
    return {
        Packet(1),
        Packet(102, FieldText("Root\\SH\\HQ\\000001.RPT", 58) + std::string(710, '\1')),
        Packet(11, RandomBytes(300)),
        Packet(15, "kicked"),
        Packet(102, FieldText("Root\\System\\Config.xml", 58) + std::string(60000, '<')),
        Packet(101, RandomBytes(70000, 3)),
    };
}

} // namespace

TEST(FrameReader, DispatchesEachFrameOnceItsLastByteHasArrived) {
    const std::vector<std::string> packets = MixedPackets();
    std::string stream;
    std::vector<std::size_t> frameEnds;
    for (const std::string& packet : packets) {
        stream += Frame(packet);
        frameEnds.push_back(stream.size());
    }
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                              std::size_t{4096}, std::size_t{51200}, stream.size()}) {
        SCOPED_TRACE("receives of " + std::to_string(chunk) + " bytes");
        Receiver receiver;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            const std::size_t end = std::min(stream.size(), at + chunk);
            ASSERT_EQ(receiver.Receive(std::string_view(stream).substr(at, end - at)), StreamState::Intact);
            // upper_bound counts the frame ends at or before `end`: with ends 21 and 40, end = 40
            // gives 2 complete packets.
            const auto complete = static_cast<std::size_t>(
                std::upper_bound(frameEnds.begin(), frameEnds.end(), end) - frameEnds.begin());
            ASSERT_EQ(receiver.Packets.size(), complete) << "after " << end << " bytes";
            const std::size_t completeEnd = complete == 0 ? 0 : frameEnds[complete - 1];
            ASSERT_EQ(receiver.Reader.BufferedBytes(), end - completeEnd);
        }
        EXPECT_EQ(receiver.Packets, packets);
    }
}

TEST(FrameReader, ThousandsOfFramesInOneReceiveArriveInOrder) {
    std::vector<std::string> packets;
    std::string stream;
    for (std::uint32_t i = 0; i < 5000; ++i) {
        packets.push_back(Packet(1, Le32(i)));
        stream += Frame(packets.back());
    }
    // Ten bytes of one more frame (BlockLength plus six), which must stay buffered.
    stream += Frame(Packet(15, "partial")).substr(0, 10);
    Receiver receiver;
    EXPECT_EQ(receiver.Receive(stream), StreamState::Intact);
    EXPECT_EQ(receiver.Packets, packets);
    EXPECT_EQ(receiver.Reader.BufferedBytes(), 10u);
}

TEST(FrameReader, TracesEachPass) {
    TraceCapture trace;
    CFrameReader reader;
    int blocks = 0;
    auto count = [&](std::string_view) { ++blocks; };

    // An empty buffer traces only the start line, with no complete line.
    EXPECT_EQ(reader.ProcessBuffer(count), StreamState::Intact);
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"CMySocket::ProcessBuffer"});

    // One whole frame and then 6 bytes of the next gives two traced rounds; the second finds the
    // length but a short block, and adds an extra line before its complete line.
    reader.Append(Frame(Packet(1)) + Frame(Packet(1)).substr(0, 6));
    reader.ProcessBuffer(count);
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(trace.Take(),
              (std::vector<std::string>{"CMySocket::ProcessBuffer", "CMySocket::ProcessBuffer complete",
                                        "CMySocket::ProcessBuffer", "MySocket::ProcessBuffer出错",
                                        "CMySocket::ProcessBuffer complete"}));

    CFrameReader shortReader;
    // With fewer than 4 bytes there is no length to check, so no extra line appears.
    shortReader.Append(std::string_view("\x19\0\0", 3)); // a BlockLength still incomplete
    shortReader.ProcessBuffer(count);
    EXPECT_EQ(trace.Take(),
              (std::vector<std::string>{"CMySocket::ProcessBuffer", "CMySocket::ProcessBuffer complete"}));
}

TEST(FrameReader, ImplausibleBlockLengthMeansTheStreamIsCorrupt) {
    const std::string good = Frame(Packet(1));
    // Lengths under 9 or over 64 MiB are corrupt; the trace prints the length as a signed 32-bit
    // value, so 0xFFFFFFFF shows as -1.
    for (std::uint32_t blockLength : {0u, 8u, 64u * 1024 * 1024 + 1, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE("BlockLength " + std::to_string(blockLength));
        TraceCapture trace;
        Receiver receiver;
        // Frames before the bad length are dispatched; nothing after it is.
        EXPECT_EQ(receiver.Receive(good + Le32(blockLength) + good), StreamState::Corrupt);
        EXPECT_EQ(receiver.Packets.size(), 1u);
        // Corruption drops the whole buffer, including the good frame after the bad length.
        EXPECT_EQ(receiver.Reader.BufferedBytes(), 0u);
        EXPECT_TRUE(trace.Contains("CMySocket::ProcessBuffer 数据流已损坏，BlockLength:" +
                                   std::to_string(static_cast<std::int32_t>(blockLength))));
        // The next connection's stream starts clean.
        EXPECT_EQ(receiver.Receive(good), StreamState::Intact);
        EXPECT_EQ(receiver.Packets.size(), 2u);
    }
    // 9 and 64 MiB are the inclusive bounds: they are accepted, and the 4 length bytes wait for
    // their block.
    for (std::uint32_t blockLength : {9u, 64u * 1024 * 1024}) {
        SCOPED_TRACE("BlockLength " + std::to_string(blockLength));
        Receiver receiver;
        EXPECT_EQ(receiver.Receive(Le32(blockLength)), StreamState::Intact);
        EXPECT_EQ(receiver.Reader.BufferedBytes(), 4u);
    }
}

TEST(FrameReader, BadBlockCostsOnlyItself) {
    TraceCapture trace;
    Receiver receiver;
    // BlockLength 9 is valid for the frame, so only UnpackBlock fails and the stream stays intact.
    const std::string badBlock = Le32s({5, 5}) + std::string(1, '\0'); // PackedLength beyond its 9-byte block
    EXPECT_EQ(receiver.Receive(Le32(9) + badBlock + Frame(Packet(1))), StreamState::Intact);
    EXPECT_EQ(receiver.Packets, std::vector<std::string>{Packet(1)});
    EXPECT_TRUE(trace.Contains("解压出现问题\n"));
}

TEST(FrameReader, HandlerMayReceiveAgainOrClear) {
    const std::string first = Frame(Packet(11, "first"));
    const std::string later = Frame(Packet(1)) + Frame(Packet(15, "later"));

    // A modal message box inside the dispatch lets the next receive in.
    CFrameReader reader;
    std::vector<std::string> seen;
    // The first block's handler appends the rest of `later` and runs a nested ProcessBuffer, which
    // must dispatch the two later packets after the first and leave nothing buffered.
    CFrameReader::BlockHandler handler = [&](std::string_view block) {
        auto packet = UnpackBlock(block);
        ASSERT_TRUE(packet);
        seen.push_back(*packet);
        if (seen.size() == 1) {
            reader.Append(later.substr(5));
            EXPECT_EQ(reader.ProcessBuffer(handler), StreamState::Intact);
        }
    };
    // `later` is cut after 5 bytes, inside its first block, so the outer call can only dispatch
    // `first`.
    reader.Append(first + later.substr(0, 5));
    EXPECT_EQ(reader.ProcessBuffer(handler), StreamState::Intact);
    EXPECT_EQ(seen, (std::vector<std::string>{Packet(11, "first"), Packet(1), Packet(15, "later")}));
    EXPECT_EQ(reader.BufferedBytes(), 0u);

    // A handler that closes the connection drops what is left.
    CFrameReader closing;
    int blocks = 0;
    closing.Append(first + first + first);
    EXPECT_EQ(closing.ProcessBuffer([&](std::string_view) {
        ++blocks;
        // Calling Clear inside the handler ends the processing, so the two remaining frames are
        // never dispatched.
        closing.Clear();
    }),
              StreamState::Intact);
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(closing.BufferedBytes(), 0u);
}
