/*
 * Checks each packet the client sends and the server sends against bytes written out by hand from
 * the layout, then reads each back through its parser. Every packet opens with a 12-byte header of
 * three little-endian words, PacketLength, the constant 1 and DataType, and fixed-width text
 * fields keep room for a NUL, so longer texts are cut. The last test feeds the parsers received
 * packets that are short, cut or of another DataType.
 */
#include "quote/Packets.h"

#include "tests/quote/TestBytes.h"

#include <functional>
#include <gtest/gtest.h>

using namespace quote;

namespace {

struct LayoutCase {
    const char* Name;
    std::string Built;    // by the code under test
    std::string Expected; // written out from the layout by hand
    // Runs on the hand-written bytes, so a parser is checked even when its builder is wrong.
    std::function<void(std::string_view)> CheckParse;
};

// The built bytes must equal the expected ones, and the header read from the expected bytes must
// give their true size as PacketLength before the case's own parse check runs; a header that
// cannot be read stops the remaining cases too, since ASSERT_TRUE returns from this function.
void RunLayoutCases(const std::vector<LayoutCase>& cases) {
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Built, c.Expected);
        auto header = ReadPacketHeader(c.Expected);
        ASSERT_TRUE(header);
        EXPECT_EQ(static_cast<std::size_t>(header->PacketLength), c.Expected.size());
        c.CheckParse(c.Expected);
    }
}

} // namespace

TEST(Packets, ClientPacketLayouts) {
    // 45 bytes is longer than the 40-byte name field, so the built request keeps only the first 39
    // and a NUL.
    const std::string longName(45, 'u');
    // The login request is 191 bytes: header 12, name 40, password text 64, build 4, zbinfo 32, 15
    // zero bytes, a zero word and the 20-byte version. The pop-up closed packet has two 24-byte
    // fields, so 30 'z' are cut to 23, and the node request puts its 50-byte name before 8 zero
    // bytes, 70 in all.
    RunLayoutCases({
        {"heartbeat", BuildHeartbeat(), Le32s({12, 1, 1}),
         [](std::string_view p) { EXPECT_EQ(ReadPacketHeader(p)->DataType, DataTypeHeartbeat); }},
        {"login request",
         BuildLoginRequest({"张三", "M2Jh0v0t3Vw=", 7, "ZB01", std::string(ClientVersionText)}),
         Le32s({191, 1, 11}) + FieldText("张三", 40) + FieldText("M2Jh0v0t3Vw=", 64) + Le32(7) +
             FieldText("ZB01", 32) + std::string(15, '\0') + Le32(0) + FieldText("1,1,0,5", 20),
         [](std::string_view p) {
             auto r = ParseLoginRequest(p);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->UserName, "张三");
             EXPECT_EQ(r->PasswordText, "M2Jh0v0t3Vw=");
             EXPECT_EQ(r->ClientBuild, 7);
             EXPECT_EQ(r->ZbInfoText, "ZB01");
             EXPECT_EQ(r->ClientVersionText, "1,1,0,5");
         }},
        {"login request without zbinfo, name cut to its field",
         BuildLoginRequest({longName, "", 0, "", "1,1,0,5"}),
         Le32s({191, 1, 11}) + FieldText(longName.substr(0, 39), 40) +
             std::string(64 + 4 + 32 + 15 + 4, '\0') + FieldText("1,1,0,5", 20),
         [&](std::string_view p) { EXPECT_EQ(ParseLoginRequest(p)->UserName, longName.substr(0, 39)); }},
        {"guest sign-off", BuildGuestSignOff("~001A2B3C4D5E~"),
         Le32s({52, 1, 16}) + FieldText("~001A2B3C4D5E~", 40),
         [](std::string_view p) { EXPECT_EQ(ParseGuestSignOff(p), "~001A2B3C4D5E~"); }},
        {"pop-up closed", BuildPopupClosed({"20240102093000&date4=1", std::string(30, 'z')}),
         Le32s({60, 1, 17}) + FieldText("20240102093000&date4=1", 24) + FieldText(std::string(23, 'z'), 24),
         [](std::string_view p) {
             auto r = ParsePopupClosed(p);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->First, "20240102093000&date4=1");
             EXPECT_EQ(r->Second, std::string(23, 'z'));
         }},
        {"pop-up closed, empty texts", BuildPopupClosed({}), Le32s({60, 1, 17}) + std::string(48, '\0'),
         [](std::string_view p) { EXPECT_EQ(ParsePopupClosed(p)->First, ""); }},
        {"node request", BuildNodeRequest("Root\\System\\Config.xml|1,1,0,5"),
         Le32s({70, 1, 102}) + FieldText("Root\\System\\Config.xml|1,1,0,5", 50) + std::string(8, '\0'),
         [](std::string_view p) { EXPECT_EQ(ParseNodeRequest(p), "Root\\System\\Config.xml|1,1,0,5"); }},
    });
}

TEST(Packets, ServerPacketLayouts) {
    // 32 'K' fit the 50-byte text field with room to spare.
    const std::string key(32, 'K');
    // A login reply is the header, a result word and a 50-byte text field, 66 bytes, then the
    // account name and its NUL, so an empty name gives 67. The guest sign-off reply is 12 + 4 +
    // "newuser" + NUL = 24 bytes, and text packets carry their text and a NUL right after the
    // header.
    RunLayoutCases({
        {"login accepted", BuildLoginReply({1, key, "测试账户"}),
         Le32s({66 + 9, 1, 11}) + Le32(1) + FieldText(key, 50) + "测试账户" + std::string(1, '\0'),
         [&](std::string_view p) {
             auto r = ParseLoginReply(p);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->Result, 1);
             EXPECT_EQ(r->Text, key);
             EXPECT_EQ(r->AccountName, "测试账户");
         }},
        {"login refused", BuildLoginReply({0, "密码错误", ""}),
         Le32s({67, 1, 11}) + Le32(0) + FieldText("密码错误", 50) + std::string(1, '\0'),
         [](std::string_view p) {
             auto r = ParseLoginReply(p);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->Result, 0);
             EXPECT_EQ(r->Text, "密码错误");
         }},
        {"guest sign-off reply", BuildGuestSignOffReply({1, "newuser"}),
         Le32s({24, 1, 16}) + Le32(1) + "newuser" + std::string(1, '\0'),
         [](std::string_view p) {
             auto r = ParseGuestSignOffReply(p);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->Flag, 1);
             EXPECT_EQ(r->UserName, "newuser");
         }},
        {"disconnect notice", BuildTextPacket(DataTypeDisconnect, "您的账号在别处登录"),
         Packet(15, "您的账号在别处登录" + std::string(1, '\0')),
         [](std::string_view p) { EXPECT_EQ(ReadPacketText(p), "您的账号在别处登录"); }},
        {"invalid node", BuildTextPacket(DataTypeInvalidNode, "Root\\XX\\1.RPT"),
         Packet(101, "Root\\XX\\1.RPT" + std::string(1, '\0')),
         [](std::string_view p) { EXPECT_EQ(ReadPacketText(p), "Root\\XX\\1.RPT"); }},
        {"node data", BuildNodeData("Root\\SH\\HQ\\000001.RPT", std::string("\1\0\2", 3)),
         Packet(102,
                FieldText("Root\\SH\\HQ\\000001.RPT", 50) + std::string(8, '\0') + std::string("\1\0\2", 3)),
         [](std::string_view p) {
             auto r = ParseNodeData(p);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->NodeName, "Root\\SH\\HQ\\000001.RPT");
             EXPECT_EQ(r->Payload, std::string_view("\1\0\2", 3));
         }},
        {"node data without payload", BuildNodeData("Root\\A.MSG", ""),
         Packet(102, FieldText("Root\\A.MSG", 58)),
         [](std::string_view p) { EXPECT_EQ(ParseNodeData(p)->Payload, ""); }},
    });
}

TEST(Packets, ReceivedPacketsNeverReadPastTheirEnd) {
    // Server packets of any length: the parsers take what is there and refuse what lacks a field.
    EXPECT_FALSE(ReadPacketHeader(Le32s({8, 1})));
    EXPECT_FALSE(ParseLoginReply(Packet(11, "\1\0")));
    // A reply that ends right after its result word still parses, with both texts empty.
    auto bare = ParseLoginReply(Packet(11, Le32(1)));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->Text, "");
    EXPECT_EQ(bare->AccountName, "");
    // A reply cut inside its text field, without any NUL.
    auto cut = ParseLoginReply(Packet(11, Le32(1) + std::string(20, 'k')));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->Text, std::string(20, 'k'));
    // A text field filled to the last byte ends at the field, not in the next one.
    auto full = ParseLoginReply(Packet(11, Le32(1) + std::string(50, 'k') + "acct"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->Text, std::string(50, 'k'));
    EXPECT_EQ(full->AccountName, "acct");
    // A guest sign-off reply needs its whole 4-byte flag, so one byte is refused.
    EXPECT_FALSE(ParseGuestSignOffReply(Packet(16, "\1")));
    EXPECT_EQ(ReadPacketText(Packet(15)), "");
    EXPECT_EQ(ReadPacketText(Packet(15, "no NUL at the end")), "no NUL at the end");
    // Node data needs the whole 58-byte name area: 57 bytes are refused, while 58 give a
    // 50-character name with no NUL.
    EXPECT_FALSE(ParseNodeData(Packet(102, std::string(57, 'n'))));
    auto nameOnly = ParseNodeData(Packet(102, std::string(58, 'n')));
    ASSERT_TRUE(nameOnly);
    EXPECT_EQ(nameOnly->NodeName, std::string(50, 'n'));
    // A parser is for one DataType.
    EXPECT_FALSE(ParseNodeData(Packet(101, std::string(58, '\0'))));
    // A login request must have its full 191 bytes: a 179-byte payload makes 191, while 178 makes
    // 190 and is refused.
    EXPECT_FALSE(ParseLoginRequest(Packet(11, std::string(178, '\0'))));
    EXPECT_TRUE(ParseLoginRequest(Packet(11, std::string(179, '\0'))));
}
