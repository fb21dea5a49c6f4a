// What the dispatcher does with each packet the server sends: every DataType, the login and guest
// sign-off replies, and every kind of node file.
#include "platform/system/AtomicFile.h"
#include "platform/system/Registry.h"
#include "quote/NodeRecords.h"
#include "quote/Packets.h"
#include "quote/QuoteMessages.h"
#include "quote/QuoteStream.h"
#include "tests/quote-connection/ConnectionFixture.h"

#include <cmath>
#include <limits>

namespace {

using namespace quote;

// A connected socket whose owner only records what the dispatcher posts.
class Dispatch : public ConnectionFixture {
protected:
    // Connects the real socket directly instead of through Connect(), with Route off and the test
    // main window attached, so what the dispatcher posts is only recorded; the first SocketEvent 0
    // 0 and all traces so far are cleared so that each test starts empty.
    Dispatch() {
        ConfigureDefault();
        Owner.Route = false;
        Owner.MainWindow = &Main;
        EXPECT_TRUE(Socket.Create());
        EXPECT_TRUE(Socket.Connect("127.0.0.1", Server.Port()));
        EXPECT_TRUE(Server.Accept());
        EXPECT_TRUE(PumpUntilEvent("SocketEvent 0 0"));
        Owner.ClearEvents();
        Traces.Take();
    }

    // Hands the packet to dispatch the way a receive does, and runs what it posted.
    void Receive(const std::string& packet) {
        // Dispatch only posts; PumpPending then runs the posted work, so the owner's events are
        // complete when Receive returns.
        Socket.DispatchPacket(packet);
        PumpPending();
    }
    // True once the server sees the client close its end of the connection.
    bool SocketClosed() { return Server.WaitForClose(); }
    std::string ReadConfig() {
        // A missing or unreadable config.xml reads as an empty string.
        auto bytes = plat::ReadWholeFile(Folder.Path / "config.xml");
        return bytes ? *bytes : std::string();
    }

    std::vector<std::string> MainMessages() const { return Owner.EventsStartingWith("MainWindow "); }

    TestMainWindow Main{Owner};
};

using Events = std::vector<std::string>;

TEST_F(Dispatch, HeartbeatEchoRefreshesTheTickEvenBeforeLoginAndUnknownTypesAreTraced) {
    // Advancing the manual clock first makes the tick differ from its starting value, so the
    // equality below shows that the heartbeat refreshed LastRecvTick.
    Clock.Advance(1234);
    Receive(BuildHeartbeat());
    EXPECT_EQ(Socket.LastRecvTick, plat::GetTickCount());
    EXPECT_EQ(Traces.Take(), Events{"datatype:1"});
    // Types 0 and 12 have no handler: each gives a datatype trace plus an unknown-type trace, four
    // lines in all, and nothing reaches the owner.
    for (const std::int32_t type : {0, 12}) {
        Receive(NewPacket(type, 12));
        EXPECT_TRUE(Traces.Contains("datatype:" + std::to_string(type)));
    }
    EXPECT_EQ(Traces.Take().size(), 4u) << "two datatype lines and two \"未知数据类型\"";
    EXPECT_EQ(Owner.Events(), Events{});
}

TEST_F(Dispatch, NoticeSignOffAndInvalidNodeAreDroppedSilentlyBeforeLogin) {
    Receive(BuildTextPacket(DataTypeDisconnect, "bye"));
    Receive(BuildGuestSignOffReply({1, "name"}));
    Receive(BuildTextPacket(DataTypeInvalidNode, "Root\\X"));
    // Before login each of these three types is traced only by its number; the sign-off reply does
    // not touch GuestMode.
    EXPECT_EQ(Traces.Take(), (Events{"datatype:15", "datatype:16", "datatype:101"}));
    EXPECT_EQ(Owner.Events(), Events{});
    EXPECT_EQ(Owner.GuestMode, 0);
}

TEST_F(Dispatch, DisconnectNoticeWhileLoggedInClosesAndPointsTheOwnerToItsTextCutTo49Bytes) {
    Owner.LoggedIn = 1;
    // Sixty bytes go in, but only 49 come out in KickText and in the owner's event 4.
    const std::string longText(60, 'k');
    Receive(BuildTextPacket(DataTypeDisconnect, longText));
    EXPECT_TRUE(Traces.Contains("被断开"));
    EXPECT_EQ(std::string(Socket.KickText.data()), std::string(49, 'k'));
    EXPECT_EQ(Owner.Events(), Events{"SocketEvent 4 " + std::string(49, 'k')});
    EXPECT_TRUE(SocketClosed());

    // Even after the close, an invalid-node packet is still traced together with its name.
    Receive(BuildTextPacket(DataTypeInvalidNode, "Root\\X.RPT"));
    EXPECT_TRUE(Traces.Contains("收到无效节点：Root\\X.RPT"));
}

// One login reply case: the result and text sent, the socket event expected, and the message box
// text, if any.
struct LoginCase {
    const char* Name;
    std::int32_t Result;
    std::string Text;
    std::string Posted;  // the socket event
    std::string Message; // empty: none shown
};

TEST_F(Dispatch, LoginRepliesAreAcceptedOnlyWithA32CharacterKey) {
    const LoginCase cases[] = {
        {"accepted", 7, SessionKey32, "SocketEvent 2 0", ""},
        {"31-character key", 1, SessionKey32.substr(1), "SocketEvent 3 0", "Message 登录失败！请重试。"},
        {"33-character key", 1, SessionKey32 + "X", "SocketEvent 3 0", "Message 登录失败！请重试。"},
        {"refused with a reason", 0, "用户名或密码错误", "SocketEvent 3 1",
         "Message 登录失败！用户名或密码错误"},
        {"refused without a reason", 0, "", "SocketEvent 3 1", "Message 登录失败！"},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Owner.ClearEvents();
        // Each case starts from GuestMode 1 and no session key, so a refusal shows up as both
        // being reset.
        Owner.GuestMode = 1;
        Settings.SessionKey.clear();
        // Results 7 and 1 both succeed only when the text has exactly 32 characters; a 31- or
        // 33-character key posts 3 0, while result 0 posts 3 1 and puts any text after the failure
        // prefix.
        Receive(BuildLoginReply({c.Result, c.Text, "Trader"}));
        EXPECT_TRUE(Traces.Contains("收到登陆信息"));
        Events expected{c.Posted};
        if (!c.Message.empty())
            expected.insert(expected.begin(), c.Message); // shown before the posted refusal is handled
        EXPECT_EQ(Owner.Events(), expected);
        if (c.Message.empty()) {
            // On acceptance the account name and key are stored and guest mode is left unchanged.
            EXPECT_EQ(Owner.AccountName, "Trader");
            EXPECT_EQ(Settings.SessionKey, SessionKey32);
            EXPECT_EQ(Owner.GuestMode, 1);
            EXPECT_TRUE(Traces.Contains("登陆成功"));
            continue;
        }
        EXPECT_EQ(Settings.SessionKey, "");
        EXPECT_EQ(Owner.GuestMode, 0);
        EXPECT_TRUE(Traces.Contains("登陆失败"));
        // The client closes the connection itself; the next case needs a new one.
        EXPECT_TRUE(SocketClosed());
        // The refusal closed the socket, so it is created and connected again exactly as the
        // fixture constructor does.
        ASSERT_TRUE(Socket.Create());
        ASSERT_TRUE(Socket.Connect("127.0.0.1", Server.Port()));
        ASSERT_TRUE(Server.Accept());
        ASSERT_TRUE(PumpUntilEvent("SocketEvent 0 0"));
        Traces.Take();
    }
}

// The server sends its welcome alert in the same receive as the accepted reply, before the owner has
// handled the acceptance: the alert is the session's, not data arriving before login.
TEST_F(Dispatch, NodesRightBehindAnAcceptedLoginReplyAreHandled) {
    // Both packets are dispatched before a single pump, so the acceptance is still unhandled when
    // the welcome node arrives; "9 bytes" is the length of "<PopMsg/>".
    Socket.DispatchPacket(BuildLoginReply({1, SessionKey32, "Trader"}));
    Socket.DispatchPacket(BuildNodeData("Root\\Msg\\Welcome.MSG", "<PopMsg/>"));
    PumpPending();
    EXPECT_FALSE(Traces.Contains("未登录就收数据了"));
    EXPECT_TRUE(Traces.Contains("CPopMsgManager::ShowMessages 9 bytes"));

    // A new connection starts without a login again.
    Owner.LoggedIn = 0;
    // Closing and creating the socket again clears the socket's own login state, so the same node
    // now gives the trace for data before login.
    Socket.Close();
    ASSERT_TRUE(Socket.Create());
    Traces.Take();
    Socket.DispatchPacket(BuildNodeData("Root\\Msg\\Welcome.MSG", "<PopMsg/>"));
    EXPECT_TRUE(Traces.Contains("未登录就收数据了"));
}

TEST_F(Dispatch, GuestSignOffReplyRegistersTheNameWhenFlaggedAndCompletesAPendingExit) {
    Owner.LoggedIn = 1;
    Owner.GuestMode = 1;
    // Flag 0 with no exit pending keeps guest mode, writes no registry key and sends nothing to
    // the main window.
    Receive(BuildGuestSignOffReply({0, "ignored"}));
    EXPECT_EQ(Owner.GuestMode, 1);
    EXPECT_FALSE(plat::RegistryKey::Open(FlagsKey)) << "flag 0 changes no setting";
    EXPECT_TRUE(MainMessages().empty());

    // With an exit pending, flag 1 clears guest mode, refreshes the controls once, writes Guest 0
    // and RegName under FlagsKey, and sends message 1225 to the main window.
    Socket.ExitPending = 1;
    Receive(BuildGuestSignOffReply({1, "张三"}));
    EXPECT_EQ(Owner.GuestMode, 0);
    EXPECT_EQ(Owner.EventsStartingWith("RefreshControls").size(), 1u);
    auto flags = plat::RegistryKey::Open(FlagsKey);
    ASSERT_TRUE(flags);
    EXPECT_EQ(flags->Query("Guest"), plat::RegValue::FromDword(0));
    EXPECT_EQ(flags->Query("RegName"), plat::RegValue::FromString("张三"));
    EXPECT_EQ(MainMessages(), Events{"MainWindow 1225"});

    Receive(BuildGuestSignOffReply({0, ""})); // flag 0 still completes the exit
    EXPECT_EQ(MainMessages().size(), 2u);
}

TEST_F(Dispatch, ConfigurationIsTheOnlyNodeAcceptedBeforeLogin) {
    const std::string config = ConfigText({{"10.0.0.9", 9}}, {"http://x/"});
    // The configuration node is of kind 5: ConfigReceived is set, 0 0 is posted so the login can
    // follow, and config.xml is replaced with the text received.
    Receive(BuildNodeData("Root\\System\\Config.xml", config));
    EXPECT_EQ(Owner.ConfigReceived, 1);
    EXPECT_EQ(Owner.Events(), Events{"SocketEvent 0 0"});
    EXPECT_TRUE(Traces.Contains("NODEDATA:5"));
    EXPECT_TRUE(Traces.Contains(config)) << "the text is traced whole";
    const std::string saved = ReadConfig();
    EXPECT_NE(saved.find("10.0.0.9"), std::string::npos) << "config.xml replaced";

    // Not a configuration: not saved, but the login still goes on.
    Owner.ClearEvents();
    // Text that is not a configuration is not saved, but 0 0 is still posted.
    Receive(BuildNodeData("Root\\System\\Config.xml", "<Other/>"));
    EXPECT_EQ(Owner.Events(), Events{"SocketEvent 0 0"});
    EXPECT_EQ(ReadConfig(), saved);

    Owner.ClearEvents();
    Traces.Take();
    // Any other node before login produces only its datatype trace and the trace for data before
    // login.
    Receive(BuildNodeData("Root\\SH\\HQ\\000001.RPT", std::string(71, 'x')));
    EXPECT_EQ(Traces.Take(), (Events{"datatype:102", "未登录就收数据了"}));
    EXPECT_EQ(Owner.Events(), Events{});
}

TEST_F(Dispatch, XmlErrLetsTheLoginGoOnAndTheNodeIsStillHandledByItsKind) {
    // XmlErr.MSG counts as the configuration answer for ConfigReceived and the login, yet it is
    // handled as kind 4, a pop-up message.
    Receive(BuildNodeData("Root\\System\\XmlErr.MSG", "<PopMsg/>"));
    EXPECT_EQ(Owner.ConfigReceived, 1);
    EXPECT_EQ(Owner.Events(), Events{"SocketEvent 0 0"});
    EXPECT_TRUE(Traces.Contains("NODEDATA:4"));
    EXPECT_TRUE(Traces.Contains("接收到弹窗消息！\n"));
    EXPECT_TRUE(Traces.Contains("CPopMsgManager::ShowMessages 9 bytes"));
}

TEST_F(Dispatch, NodeKindsFollowTheEndingOfTheName) {
    Owner.LoggedIn = 1;
    // Kinds are matched without regard to case: .COD 1, .RPT 2, .SRPT 3 (even though it also ends
    // in RPT), .MSG 4, config.xml 5, and 0 for any other name, including an empty one.
    const std::pair<const char*, int> cases[] = {
        {"Root\\SH\\SH.COD", 1},          {"Root\\SH\\HQ\\000001.RPT", 2},
        {"root\\sh\\hq\\000001.rpt", 2},  {"Root\\SH\\HQ\\Quote.SRPT", 3},
        {"Root\\Message\\PopMsg.msg", 4}, {"Root\\System\\config.xml", 5},
        {"Root\\SH\\Other.TXT", 0},       {"", 0},
    };
    for (const auto& [name, kind] : cases) {
        Traces.Take();
        Receive(BuildNodeData(name, ""));
        EXPECT_TRUE(Traces.Contains("NODEDATA:" + std::to_string(kind))) << name;
    }
}

// A report file for the main window: 71-byte records, the index by code, a range check on its value.
std::string Report(const std::vector<std::pair<std::string, float>>& records) {
    // Each pair becomes one index record holding its code and latest value, with the other three
    // fields fixed, and records are appended back to back.
    std::string payload;
    for (const auto& [code, latest] : records) {
        const IndexRecord record = BuildIndexRecord({20240102, code, 3000.0f, latest, 1.0f});
        payload.append(record.Bytes.data(), record.Bytes.size());
    }
    return payload;
}

struct ReportCase {
    const char* Name;
    std::string Node;
    std::string Payload;
    // Posted is the main-window message expected, or 0 when the report must be ignored; Stored is
    // the latest value expected in the stored record.
    plat::UINT Posted; // 0: ignored
    float Stored = 0;
};

TEST_F(Dispatch, ReportsGiveTheIndexRecordOfTheMarketWithinItsRange) {
    Owner.LoggedIn = 1;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string sh = "Root\\SH\\HQ\\000001.RPT";
    const std::string sz = "Root\\SZ\\HQ\\399001.RPT";
    // Observed bounds: SH takes 100 and 20000 but not 99.99, 25000 or NaN; SZ takes 25000 but not
    // 30000.5; the market's own index code must appear, the first match wins, and the market is
    // read from an upper-case path part on whole records only.
    const ReportCase cases[] = {
        {"SH 99.99", sh, Report({{"000001", 99.99f}}), 0},
        {"SH 100", sh, Report({{"600000", 5.0f}, {"000001", 100.0f}}), WMU_SH_INDEX, 100.0f},
        {"SH 20000", sh, Report({{"000001", 20'000.0f}}), WMU_SH_INDEX, 20'000.0f},
        {"SH 25000", sh, Report({{"000001", 25'000.0f}}), 0},
        {"SH not a number", sh, Report({{"000001", nan}}), 0},
        {"SZ 25000", sz, Report({{"000001", 3000.0f}, {"399001", 25'000.0f}}), WMU_SZ_INDEX, 25'000.0f},
        {"SZ 30000.5", sz, Report({{"399001", 30'000.5f}}), 0},
        {"first of two", sh, Report({{"000001", 3100.0f}, {"000001", 3200.0f}}), WMU_SH_INDEX, 3100.0f},
        {"no index record", sh, Report({{"600000", 3000.0f}}), 0},
        {"no market", "Root\\HK\\HQ\\000001.RPT", Report({{"000001", 3000.0f}}), 0},
        {"lower-case market", "root\\sh\\hq\\000001.rpt", Report({{"000001", 3000.0f}}), 0},
        {"not whole records", sh, Report({{"000001", 3000.0f}}) + "x", 0},
        {"empty", sh, "", 0},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Owner.ClearEvents();
        // Both stored records are reset before each case, so an ignored report must leave both
        // latest values at 0.
        Main.StoreIndexRecord("SH", {});
        Main.StoreIndexRecord("SZ", {});
        Receive(BuildNodeData(c.Node, c.Payload));
        if (c.Posted == 0) {
            EXPECT_TRUE(MainMessages().empty());
            EXPECT_EQ(Main.ShIndexRecord().LatestValue(), 0.0f);
            EXPECT_EQ(Main.SzIndexRecord().LatestValue(), 0.0f);
            continue;
        }
        EXPECT_EQ(MainMessages(), Events{"MainWindow " + std::to_string(c.Posted)});
        const IndexRecord stored = c.Posted == WMU_SH_INDEX ? Main.ShIndexRecord() : Main.SzIndexRecord();
        EXPECT_EQ(stored.LatestValue(), c.Stored);
        EXPECT_EQ(stored.Code(), c.Posted == WMU_SH_INDEX ? "000001" : "399001");
    }

    Owner.MainWindow = nullptr; // before the main window exists
    Owner.ClearEvents();
    Receive(BuildNodeData(sh, Report({{"000001", 3000.0f}})));
    EXPECT_TRUE(MainMessages().empty());
}

TEST_F(Dispatch, CodeListsOfWholeRecordsGoToTheCodeTable) {
    Owner.LoggedIn = 1;
    std::string two;
    // Two code records; the ignored cases below are a 35-byte prefix of them, an empty list and
    // the XX market.
    AppendCodeRecord(two, {"600000", "浦发银行", 1});
    AppendCodeRecord(two, {"600001", "邯郸钢铁", 2});
    const std::pair<std::string, std::string> ignored[] = {
        {"Root\\SH\\SH.COD", two.substr(0, 35)}, {"Root\\SH\\SH.COD", ""}, {"Root\\XX\\XX.COD", two}};
    for (const auto& [node, payload] : ignored) {
        Receive(BuildNodeData(node, payload));
        EXPECT_FALSE(Traces.AnyStartsWith("CCodeTable::Update")) << node << " " << payload.size();
    }
    Receive(BuildNodeData("Root\\SZ\\SZ.COD", two));
    EXPECT_TRUE(Traces.AnyStartsWith("CCodeTable::Update SZ 2 records"));
}

TEST_F(Dispatch, QuoteStreamsBecomeRecordsForTheQuoteManager) {
    Owner.LoggedIn = 1;
    std::string stream;
    AppendQuoteItem(stream, 'C', 600000);
    AppendQuoteItem(stream, 'N', 11);
    AppendQuoteItem(stream, 'C', 1);
    AppendQuoteItem(stream, 'N', 22);
    Receive(BuildNodeData("Root\\SH\\HQ\\Quote.SRPT", stream));
    // Four items go in and 256 bytes reach the quote manager, which traces that it is not running.
    EXPECT_TRUE(Traces.Contains("CHQManager::SendThreadData 256 bytes: not running"));

    std::string withoutCode;
    AppendQuoteItem(withoutCode, 'N', 11);
    // A stream without a 'C' item, and a node path without a market, reach no quote manager at
    // all.
    for (const std::string node : {"Root\\SH\\HQ\\Quote.SRPT", "Root\\HQ\\Quote.SRPT"}) {
        Traces.Take();
        Receive(BuildNodeData(node, node.find("SH") != std::string::npos ? withoutCode : stream));
        EXPECT_FALSE(Traces.AnyStartsWith("CHQManager")) << node;
    }
}

// A frame the socket takes only in part has broken the stream: the connection is given up and made
// again, rather than the server reading the next frame from the middle of this one.
TEST_F(Dispatch, FrameSentOnlyInPartClosesTheConnectionAndReportsItLost) {
    // A 16 MiB payload whose header is left as NewPacket built it.
    std::string packet = NewPacket(DataTypeNodeData, 16 * 1024 * 1024);
    std::uint32_t noise = 12345; // does not compress, so the frame is bigger than the socket takes
    for (std::size_t i = PacketHeaderSize; i < packet.size(); ++i) {
        // A linear congruential step; taking the high byte of its state makes the payload bytes
        // vary enough that packing cannot shrink them.
        noise = noise * 1103515245u + 12345u;
        packet[i] = static_cast<char>(noise >> 24);
    }
    // SendBuffer still returns true; the partial send is traced, and only after pumping does the
    // owner see event 1 0 while the server sees the close.
    EXPECT_TRUE(Socket.SendBuffer(packet));
    EXPECT_TRUE(Traces.AnyStartsWith("SendBuffer 只发出了部分帧"));
    PumpPending();
    EXPECT_EQ(Owner.Events(), Events{"SocketEvent 1 0"});
    EXPECT_TRUE(SocketClosed());

    EXPECT_TRUE(Socket.SendBuffer(BuildHeartbeat())) << "packing succeeded, whatever the send did";
    // On the closed socket the send reports size -1 in the trace.
    EXPECT_TRUE(Traces.Contains("SendBuffer Size:-1"));
    EXPECT_FALSE(Socket.SendBuffer("")) << "an empty packet is not sent";
    EXPECT_TRUE(Traces.Contains("压缩出错！\n"));
}

} // namespace
