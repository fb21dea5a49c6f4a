// The owner's state machine, its two timers and the heartbeat rule, over a real loopback connection;
// every time rule on the manual clock.
#include "crypto/SystemCipher.h"
#include "platform/MessageLoop.h"
#include "platform/net/Internet.h"
#include "platform/system/AtomicFile.h"
#include "quote/Packets.h"
#include "quote/QuoteMessages.h"
#include "tests/quote-connection/ConnectionFixture.h"

#include <algorithm>

namespace {

using namespace quote;

class StateMachine : public ConnectionFixture {
protected:
    // Pumps right after posting, so the handler has run when Post returns.
    void Post(plat::WPARAM wParam, plat::LPARAM lParam = 0) {
        plat::PostMessage(Owner.GetSafeHwnd(), WMU_SOCKET_EVENT, wParam, lParam);
        PumpPending();
    }
    // The events recorded since `from`, without the socket events themselves.
    std::vector<std::string> ReactionsSince(std::size_t from) {
        std::vector<std::string> events = Owner.Events();
        std::vector<std::string> reactions;
        for (std::size_t i = from; i < events.size(); ++i)
            if (events[i].rfind("SocketEvent", 0) != 0)
                reactions.push_back(events[i]);
        return reactions;
    }
    // True when no packet arrives within `ms`. A closed connection or a bad frame also gives true.
    bool NoPacketFor(int ms) { return !Server.ReadPacket(ms).has_value(); }
};

using Events = std::vector<std::string>;

TEST_F(StateMachine, FirstSessionAsksForTheConfigurationThenLogsInAndLaterLoginsShowTheMainWindow) {
    ConfigureDefault();
    ASSERT_NO_FATAL_FAILURE(LogIn());
    EXPECT_EQ(Owner.ConfigReceived, 1);
    EXPECT_EQ(Settings.SessionKey, SessionKey32);
    EXPECT_EQ(Owner.AccountName, "Account");
    // The first login shows SignalLoginDone. A later one shows ShowLoginWindow 0 and
    // StartWebSessionCheck instead.
    EXPECT_EQ(ReactionsSince(0), (Events{"SaveLoginSettings", "SignalLoginDone"}));
    // After the first login, FirstLogin is cleared.
    EXPECT_EQ(CLoginOwner::FirstLogin, 0);
    EXPECT_EQ(Owner.ConnectCount, 1u);

    // The server drops the connection: the same server again, the login without the configuration.
    Server.CloseConnection();
    // The rebuilt session sends the login without asking for the configuration again.
    ASSERT_NO_FATAL_FAILURE(AcceptReconnection());
    ASSERT_NO_FATAL_FAILURE(CompleteLogin());
    EXPECT_EQ(ReactionsSince(0), (Events{"SaveLoginSettings", "ShowLoginWindow 0", "StartWebSessionCheck"}));
    EXPECT_EQ(Owner.ConnectCount, 2u);
}

TEST_F(StateMachine, LoginPacketCarriesTheTrimmedNameTheEncryptedPasswordAndTheZbInfo) {
    // The length is given explicitly because the bytes contain zeros. Only the text before the
    // zero padding is expected in the request.
    std::string zbinfo("\x01\x00\x00\x00ZB12345\0\0\0\0\0", 16);
    ASSERT_TRUE(plat::WriteFileAtomically(Folder.Path / "zbinfo.dat", zbinfo));
    ConfigureDefault();
    // Leading spaces and a trailing tab and space, trimmed to "demo" in the request.
    Owner.LoginUserName = "  demo\t ";
    Owner.Password = "p&ss #1+%"; // would cut the notice address short if it were not encoded
    Owner.ConfigReceived = 1;
    ASSERT_NO_FATAL_FAILURE(Connect());
    const auto request = ParseLoginRequest(ExpectPacket(DataTypeLogin));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->UserName, "demo");
    EXPECT_EQ(Tessal::Security::Cryptography::DecryptString(request->PasswordText), "p&ss #1+%");
    EXPECT_EQ(request->ClientBuild, 0);
    EXPECT_EQ(request->ZbInfoText, "ZB12345");
    EXPECT_EQ(request->ClientVersionText, "1,1,0,5");

    // The web site's record of the RePass request must show the password decoded intact, which
    // proves it was percent-encoded.
    const auto notice = plat::HttpGet(WebSiteAddress() + "__control/requests?path=RePass");
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->Body.find("\"password\": \"p&ss #1+%\""), std::string::npos) << notice->Body;
}

TEST_F(StateMachine, ConfigurationThatDoesNotComeIsGivenUpAfterFiveSecondsAndNeverAskedForAgain) {
    ConfigureDefault();
    ASSERT_NO_FATAL_FAILURE(Connect());
    ExpectPacket(DataTypeNodeData);
    // At 4999 ms nothing is sent yet. The final millisecond reaches 5000, which gives up on the
    // configuration, sets ConfigReceived and sends the login.
    Clock.Advance(4999);
    PumpPending();
    EXPECT_TRUE(NoPacketFor(100));
    Clock.Advance(1);
    PumpPending();
    EXPECT_EQ(Owner.ConfigReceived, 1);
    ExpectPacket(DataTypeLogin);

    // A later connection of the process goes straight to the login.
    Owner.ConnectionState = StateDisconnected;
    ASSERT_NO_FATAL_FAILURE(Connect());
    ExpectPacket(DataTypeLogin);
}

TEST_F(StateMachine, LoginReplyThatDoesNotComeClosesAndLogsInAgainOnTheSameServer) {
    ConfigureDefault();
    Owner.ConfigReceived = 1;
    ASSERT_NO_FATAL_FAILURE(Connect());
    ExpectPacket(DataTypeLogin);
    // Called for its reset: the later count then covers only the reconnection.
    ConnectAttempts();
    Clock.Advance(4999);
    PumpPending();
    EXPECT_TRUE(NoPacketFor(100));
    Clock.Advance(1);
    PumpPending();
    // At exactly 5000 ms without a reply, the client closes and connects again to the same server.
    EXPECT_TRUE(Server.WaitForClose());
    ASSERT_NO_FATAL_FAILURE(AcceptConnection());
    ExpectPacket(DataTypeLogin);
    EXPECT_EQ(ConnectAttempts(), 1);
}

// The heartbeat rule, once from an ordinary tick count and once with the tick count wrapping between
// the last echo and the time-out.
class Heartbeat : public StateMachine, public testing::WithParamInterface<plat::Millis> {};

// The clock starts at the parameter. For 0xFFFFFFFF − 200000 = 4294767295, three ticks of 120 s
// give 4295127295, which wraps in 32 bits to 159999. The 360 s since the echo must still be seen.
TEST_P(Heartbeat, GoesOutEveryTwoMinutesAndAnEchoLessConnectionIsRebuiltAtTheThirdTick) {
    const plat::Millis firstTick = GetParam();
    // Moves the clock forward by the difference so Now() equals firstTick.
    Clock.Advance(firstTick - Clock.Now());
    ConfigureDefault();
    Owner.StartHeartbeatTimer();
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(Server.SendPacket(BuildHeartbeat())); // the echo at t = 0
    // The trace shows the echo was handled before time moves, so it counts as the last receive at
    // t = 0.
    ASSERT_TRUE(PumpUntil([&] { return Traces.Contains("datatype:1"); }));

    for (int tick = 1; tick <= 2; ++tick) {
        Clock.Advance(HeartbeatPeriodMs);
        PumpPending();
        // Ticks at 120 s and 240 s each send a heartbeat, and no time-out is traced yet.
        EXPECT_EQ(ExpectPacket(DataTypeHeartbeat), BuildHeartbeat()) << "tick " << tick;
    }
    EXPECT_FALSE(Traces.AnyStartsWith("心跳检查"));
    Clock.Advance(HeartbeatPeriodMs); // 360 s: 300 s and more since the echo
    PumpPending();
    EXPECT_TRUE(Traces.Contains("心跳检查与行情源的连接已超时，将断开连接后再尝试重新连接..."));
    EXPECT_TRUE(Server.WaitForClose());
    ASSERT_NO_FATAL_FAILURE(AcceptConnection()); // rebuilt to the same server
    ExpectPacket(DataTypeLogin);
    Owner.StopHeartbeatTimer();
}

// One ordinary start, and one 200 s before the 32-bit tick count wraps.
INSTANTIATE_TEST_SUITE_P(TickCounts, Heartbeat,
                         testing::Values(plat::Millis{1'000'000}, plat::Millis{0xFFFFFFFFull - 200'000}));

TEST_F(StateMachine, EchoedHeartbeatsKeepTheConnectionAndNothingIsSentBeforeTheLogin) {
    ConfigureDefault();
    Owner.StartHeartbeatTimer();
    ASSERT_NO_FATAL_FAILURE(Connect());
    ExpectPacket(DataTypeNodeData);
    // Before a login, CheckHeartbeat sends nothing.
    Socket.CheckHeartbeat(); // not logged in: nothing
    EXPECT_TRUE(NoPacketFor(100));
    Socket.Close();
    // The state is returned to idle with the configuration marked received, so LogIn goes straight
    // to the login packet.
    Owner.ConnectionState = StateIdle;
    Owner.ConfigReceived = 1;
    ASSERT_NO_FATAL_FAILURE(LogIn());
    for (int tick = 1; tick <= 4; ++tick) {
        Clock.Advance(HeartbeatPeriodMs);
        PumpPending();
        ExpectPacket(DataTypeHeartbeat);
        ASSERT_TRUE(Server.SendPacket(BuildHeartbeat()));
        const std::uint32_t now = plat::GetTickCount();
        // Each echo sets LastRecvTick to the current tick. With the clock still, the tick equals
        // `now`.
        ASSERT_TRUE(PumpUntil([&] { return Socket.LastRecvTick == now; })) << "tick " << tick;
    }
    EXPECT_FALSE(Traces.AnyStartsWith("心跳检查"));
    Owner.StopHeartbeatTimer();
}

// Every server unreachable: each is tried three times, then the user is told, with the login window
// brought back even before the first login (a remembered login runs with the window hidden).
TEST_F(StateMachine, FailedAttemptsTryEveryServerThreeTimesThenTellTheUser) {
    for (const int firstLogin : {1, 0}) {
        SCOPED_TRACE(firstLogin);
        // Two refusing servers, each tried three times, give 6 attempts. Both runs end with the
        // same three reactions.
        Configure({{"127.0.0.1", RefusingPort()}, {"127.0.0.1", RefusingPort()}}, {WebSiteAddress()});
        CLoginOwner::FirstLogin = firstLogin;
        Owner.ConnectionState = StateIdle;
        Owner.ClearEvents();
        ConnectAttempts();
        Owner.ConnectToServer();
        ASSERT_TRUE(PumpUntilEvent("Message 与服务器连接失败!"));
        EXPECT_EQ(ConnectAttempts(), 6);
        EXPECT_EQ(Owner.ConnectionState, StateDisconnected);
        const Events reactions = ReactionsSince(0);
        const Events tail(reactions.end() - 3, reactions.end());
        EXPECT_EQ(tail, Events({"ShowLoginWindow 1", "EnableLoginInputs 1", "Message 与服务器连接失败!"}));
        EXPECT_TRUE(Settings.SelectServer()) << "the lists were read again";
    }
}

TEST_F(StateMachine, ConnectThatFailsAtOnceCountsAsAFailedAttempt) {
    // Port 70000 fails inside Connect itself. It still counts as an attempt and is reported as
    // SocketEvent 1 0, three times for one server.
    Configure({{"127.0.0.1", 70000}}, {WebSiteAddress()});
    Owner.ConnectToServer();
    ASSERT_TRUE(PumpUntilEvent("Message 与服务器连接失败!"));
    EXPECT_EQ(ConnectAttempts(), 3);
    EXPECT_EQ(Owner.Count("SocketEvent 1 0"), 3);
}

TEST_F(StateMachine, LossOrFailureWhileIdleOrDisconnectedChangesNothing) {
    ConfigureDefault();
    // In both states the lost connection is ignored: no state change, no reaction and no new
    // attempt.
    for (const std::int32_t state : {StateIdle, StateDisconnected}) {
        Owner.ConnectionState = state;
        Post(SocketLost);
        EXPECT_EQ(Owner.ConnectionState, state);
    }
    EXPECT_EQ(ReactionsSince(0), Events{});
    EXPECT_EQ(ConnectAttempts(), 0);
}

TEST_F(StateMachine, ReadyWhileLoggedInOnlyMarksTheConnection) {
    ConfigureDefault();
    ASSERT_NO_FATAL_FAILURE(LogIn());
    Owner.ConnectionState = StateDisconnected;
    // The ready event marks the state connected but sends no second login.
    Post(SocketReady);
    EXPECT_EQ(Owner.ConnectionState, StateConnected);
    EXPECT_TRUE(NoPacketFor(100));
}

TEST_F(StateMachine, RefusalBringsBackTheDialogStopsTheLoginWaitAndReadsTheConfigurationAgain) {
    ConfigureDefault();
    Owner.ConfigReceived = 1;
    ASSERT_NO_FATAL_FAILURE(Connect());
    ExpectPacket(DataTypeLogin);
    // A configuration changed on disk is read by the Load that follows the refusal.
    ASSERT_TRUE(plat::WriteFileAtomically(Folder.Path / "config.xml",
                                          ConfigText({{"10.9.8.7", 1234}}, {WebSiteAddress()})));
    const std::size_t from = Owner.Events().size();
    Post(SocketLoginRefused, 1);
    EXPECT_EQ(ReactionsSince(from), (Events{"ShowLoginWindow 1", "EnableLoginInputs 1"}));
    EXPECT_EQ(Owner.ConnectionState, StateDisconnected);
    EXPECT_EQ(Owner.LoggedIn, 0);
    ASSERT_EQ(Settings.Config().Server.size(), 1u);
    EXPECT_EQ(Settings.Config().Server[0].Text, "10.9.8.7");
    ConnectAttempts();
    // A full LoginWaitMs passes without a new attempt, so the refusal stopped the wait.
    Clock.Advance(LoginWaitMs);
    PumpPending();
    EXPECT_EQ(ConnectAttempts(), 0) << "the login wait was stopped";
}

TEST_F(StateMachine, KickShowsTheServersTextWhenThereIsOne) {
    ConfigureDefault();
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const std::size_t from = Owner.Events().size();
    // A local array: Post pumps before returning, so the pointer is still valid when the handler
    // reads it.
    const char text[] = "bye";
    Post(SocketKicked, reinterpret_cast<plat::LPARAM>(text));
    Post(SocketKicked, 0);
    // With text, the server's words follow the message prefix. With a null lParam, only the window
    // is brought back, and no message appears.
    EXPECT_EQ(ReactionsSince(from),
              (Events{"ShowLoginWindow 1", "EnableLoginInputs 1", "Message 与服务器的连接已断开，bye",
                      "ShowLoginWindow 1", "EnableLoginInputs 1"}));
    EXPECT_EQ(Owner.LoggedIn, 0);
    EXPECT_EQ(Owner.ConnectionState, StateDisconnected);
}

TEST_F(StateMachine, LoginAgainUsesTheNextWebDomainOrGivesUp) {
    // Two web domains: the first retry moves to the second and resends the login on the same
    // connection. The next finds none left, closes and tells the user.
    Configure({{"127.0.0.1", Server.Port()}}, {WebSiteAddress(), WebSiteAddress()});
    Owner.ConfigReceived = 1;
    ASSERT_NO_FATAL_FAILURE(Connect());
    ExpectPacket(DataTypeLogin);
    Post(SocketLoginAgain); // the second domain: the login again on the same connection
    ExpectPacket(DataTypeLogin);
    Post(SocketLoginAgain); // none left
    EXPECT_TRUE(Server.WaitForClose());
    EXPECT_EQ(Owner.Events().back(), "Message 连接到Web服务器失败!");
    EXPECT_EQ(Owner.ConnectionState, StateDisconnected);
}

TEST_F(StateMachine, UnreachableWebSiteMakesTheLoginTryAnotherDomain) {
    // The only web domain refuses, so the notice fails. That leads to one SocketEvent 5 0 and then
    // the web-server failure message.
    Configure({{"127.0.0.1", Server.Port()}}, {"http://127.0.0.1:" + std::to_string(RefusingPort()) + "/"});
    Owner.ConfigReceived = 1;
    Owner.ConnectToServer();
    ASSERT_TRUE(Server.Accept());
    ASSERT_TRUE(PumpUntilEvent("Message 连接到Web服务器失败!"));
    EXPECT_TRUE(Traces.Contains("repass失败"));
    EXPECT_EQ(Owner.Count("SocketEvent 5 0"), 1);
    // ReadPacket waits its 5 s default and gets nothing: the connection closed without a login
    // packet.
    EXPECT_FALSE(Server.ReadPacket().has_value()) << "closed without a login packet";
}

TEST_F(StateMachine, SessionCheckEitherLogsInAgainOrEndsTheSession) {
    ConfigureDefault();
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // An overdue session sends the login again under the same user name, on the open connection.
    plat::PostMessage(Owner.GetSafeHwnd(), WMU_SESSION_CHECK, SessionOverdue, 0);
    PumpPending();
    EXPECT_EQ(Owner.Count("SocketEvent 5 0"), 1);
    EXPECT_EQ(ParseLoginRequest(ExpectPacket(DataTypeLogin))->UserName, Owner.LoginUserName);

    const std::size_t from = Owner.Events().size();
    // A failed check closes the connection, brings back the login window and reports the failure.
    plat::PostMessage(Owner.GetSafeHwnd(), WMU_SESSION_CHECK, SessionCheckFailed, 0);
    PumpPending();
    EXPECT_TRUE(Server.WaitForClose());
    EXPECT_EQ(ReactionsSince(from),
              (Events{"ShowLoginWindow 1", "EnableLoginInputs 1", "Message 登录失败！用户验证失败。"}));
    EXPECT_EQ(Owner.LoggedIn, 0);
    EXPECT_EQ(Owner.ConnectionState, StateDisconnected);
}

TEST_F(StateMachine, GuestLoginIsNamedAfterTheMachineOrRefusedWithoutAnId) {
    Owner.Password = "typed";
    Owner.GuestId = "PC-010000000";
    // The guest name is the id wrapped in tildes. The typed password is cleared and guest mode is
    // set, with a single RefreshControls.
    ASSERT_TRUE(Owner.BeginGuestLogin());
    EXPECT_EQ(Owner.LoginUserName, "~PC-010000000~");
    EXPECT_EQ(Owner.UserNameEdit, "匿名");
    EXPECT_EQ(Owner.Password, "");
    EXPECT_EQ(Owner.GuestMode, 1);
    EXPECT_EQ(Owner.Events(), Events{"RefreshControls"});

    Owner.GuestMode = 0;
    Owner.GuestId.clear();
    // With no id, BeginGuestLogin fails, shows a message and leaves GuestMode at 0.
    EXPECT_FALSE(Owner.BeginGuestLogin());
    EXPECT_EQ(Owner.Events().back(), "Message 匿名登录失败！");
    EXPECT_EQ(Owner.GuestMode, 0);
}

} // namespace
