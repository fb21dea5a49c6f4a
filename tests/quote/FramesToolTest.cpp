// The support command `quillon-tool frames`, run on captures written to a temporary file.
#include "quote/Block.h"
#include "quote/NodeRecords.h"
#include "quote/Packets.h"
#include "tests/quote/TestBytes.h"
#include "tests/support/ToolRun.h"

#include <gtest/gtest.h>

using namespace quote;
using testsupport::ToolRun;

namespace {

// Runs `frames` with `args` on the capture; ToolRun holds the exit status and the output lines.
ToolRun RunFrames(const std::string& capture, const std::string& args) {
    return testsupport::RunTool("frames " + args, capture);
}

std::string Frame(std::string_view packet) {
    return *PackFrame(packet);
}

} // namespace

TEST(FramesTool, DecodesEachPacketOfTheServer) {
    std::string report;
    for (int i = 0; i < 2; ++i) {
        // Two index records, for codes 000001 and 000016, make up one report payload.
        const IndexRecord r = BuildIndexRecord({1, i == 0 ? "000001" : "000016", 3000.5f, 3012.25f, 1e9f});
        report.append(r.Bytes.data(), r.Bytes.size());
    }
    // There is one frame per server packet kind, then two flawed ones. The first is a packet whose
    // PacketLength of 30 exceeds its 12 bytes. The second is a trailing BlockLength of 8, below
    // the minimum of 9; the 8 unread bytes are that length plus "rest".
    const std::string capture = Frame(BuildHeartbeat()) + Frame(BuildLoginReply({0, "密码错误", ""})) +
                                Frame(BuildNodeData("Root\\SH\\HQ\\000001.RPT", report)) +
                                Frame(BuildNodeData("Root\\SH\\SH.COD", "x")) +
                                Frame(BuildTextPacket(DataTypeDisconnect, "您已被踢出")) +
                                Frame(Le32s({30, 1, 1})) + Le32(8) + "rest";
    const ToolRun run = RunFrames(capture, "--from-server");
    EXPECT_EQ(run.Status, 1) << "flagged frames make the exit status 1";
    // Lines appear in frame order, and the last two carry the flags that set the exit status.
    const std::vector<std::string> expected = {
        "@0 BlockLength=21 stored PackedLength=12 PlainLength=12 DataType=1 PacketLength=12 PacketMark=1 "
        "heartbeat-echo",
        "DataType=11 PacketLength=67 PacketMark=1 login-reply result=0 "
        "text=\"\xE5\xAF\x86\xE7\xA0\x81\xE9\x94\x99"
        "\xE8\xAF\xAF\"",
        "node NodeName=\"Root\\SH\\HQ\\000001.RPT\" kind=2 payload=142 market=SH records=2 "
        "\"000001\":latest=3012.25,close=3000.50,amount=1000000000.00 \"000016\":",
        "node NodeName=\"Root\\SH\\SH.COD\" kind=1 payload=1 market=SH ! payload of 1 bytes is not whole "
        "34-byte "
        "records",
        "disconnect text=\"\xE6\x82\xA8\xE5\xB7\xB2\xE8\xA2\xAB\xE8\xB8\xA2\xE5\x87\xBA\"",
        "PlainLength=12 ! PacketLength 30 differs from the unpacked length 12",
        "BlockLength=8 ! the stream is corrupt here; 8 bytes not read",
    };
    // Each expected text only has to appear somewhere in its line, so offsets and other fields are
    // not pinned.
    ASSERT_EQ(run.Lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(run.Lines[i].find(expected[i]), std::string::npos) << run.Lines[i];
}

TEST(FramesTool, DecodesTheClientsPackets) {
    const std::string capture = Frame(BuildNodeRequest("Root\\System\\Config.xml|1,1,0,5")) +
                                Frame(BuildLoginRequest({"张三", "c2VjcmV0", 0, "", "1,1,0,5"})) +
                                Frame(BuildPopupClosed({"a", "b"})) +
                                Frame(BuildGuestSignOff("~PC-010000000~"));
    const ToolRun run = RunFrames(capture, "");
    EXPECT_EQ(run.Status, 0);
    // The password appears only as its byte count.
    const std::vector<std::string> expected = {
        "node-request NodeName=\"Root\\System\\Config.xml|1,1,0,5\"",
        "login UserName=\"\xE5\xBC\xA0\xE4\xB8\x89\" password=<8 bytes> ClientBuild=0 ZbInfoText=\"\" "
        "ClientVersionText=\"1,1,0,5\"",
        "popup-closed first=\"a\" second=\"b\"",
        "guest-sign-off UserName=\"~PC-010000000~\"",
    };
    ASSERT_EQ(run.Lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Every client packet here is compressible enough to go out as zlib.
        EXPECT_NE(run.Lines[i].find(" zlib "), std::string::npos) << run.Lines[i];
        EXPECT_NE(run.Lines[i].find(expected[i]), std::string::npos) << run.Lines[i];
    }

    // Dropping the last 3 bytes leaves the final frame incomplete; the tool flags it as trailing
    // bytes and the exit status becomes 1.
    const ToolRun partial = RunFrames(capture.substr(0, capture.size() - 3), "");
    EXPECT_EQ(partial.Status, 1);
    EXPECT_NE(partial.Lines.back().find("bytes at the end are not a whole frame"), std::string::npos);
}
