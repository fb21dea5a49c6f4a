// The connection against the quote-source and web-site simulators, with the owner on a login thread of
// its own running the platform's message loop, as in the program. Time rules still follow the manual
// clock; the test waits for the simulator's records and the owner's events, never for time.
#include "app/Settings.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/MessageLoop.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/Registry.h"
#include "quote/MySocket.h"
#include "quote/QuoteMessages.h"
#include "tests/quote-connection/ConnectionFixture.h"
#include "tests/quote-connection/Simulators.h"
#include "tests/quote-connection/TestOwner.h"
#include "tests/quote/TraceCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace quote;

// Texts the simulator reads and writes are UTF-8; the test's literals are GBK like the program's.
std::string Utf8(std::string_view gbk) {
    return plat::GbkToUtf8Lossy(gbk);
}

// Matches a whole event string, not a prefix: "MainWindow 1125" must equal a recorded event
// exactly.
bool Has(const std::vector<std::string>& events, const std::string& event) {
    return std::find(events.begin(), events.end(), event) != events.end();
}

// One simulator process and its control connection serve every test of the suite. Each test gets
// its own temporary folder, manual clock, settings, socket and login thread.
class QuoteSource : public testing::Test {
protected:
    // The quote source is given the web site's address as an argument. WebSiteAddress() starts the
    // web-site simulator on its first call, so both simulators run before any test.
    static void SetUpTestSuite() {
        Simulator = std::make_unique<SimProcess>("quote_source.py",
                                                 std::vector<std::string>{"--web-url", WebSiteAddress()});
        Control = std::make_unique<SimControl>(Simulator->Port("control"));
    }
    // Control is released first because its socket talks to the child process that Simulator's
    // destructor ends.
    static void TearDownTestSuite() {
        Control.reset();
        Simulator.reset();
    }

    QuoteSource() {
        // Waiting for idle before reset and clear keeps a previous test's closing connections from
        // arriving after the simulator's state has been reset for this test.
        EXPECT_EQ((*Control)("wait-idle 10"), "OK") << "the last test's connections have ended";
        EXPECT_EQ((*Control)("reset"), "OK");
        EXPECT_EQ((*Control)("clear"), "OK");
        plat::SetRegistryFile(Folder.Path / "registry");
        // FirstLogin is a static, so without this a previous test's value would carry over and
        // this test would not start as the process's first login.
        CLoginOwner::FirstLogin = 1;
        // A single server entry: the simulator's quote port on loopback.
        const std::vector<ServerEntry> servers{{"127.0.0.1", Simulator->Port("port")}};
        EXPECT_TRUE(
            plat::WriteFileAtomically(Folder.Path / "config.xml", ConfigText(servers, {WebSiteAddress()})));
        // The registry file and config.xml are written before the thread starts so the owner built
        // on it sees them. Ready.Wait blocks until Owner and Main exist, because every later step
        // reaches them.
        Login.Start();
        Ready.Wait();
    }
    ~QuoteSource() override {
        // The socket is closed on the login thread, where its notifications run, before the loop
        // is told to quit. QuitAndJoin then lets that thread destroy Main and Owner, the thread
        // that created them.
        Owner->Run([&] { Socket.Close(); });
        Login.QuitAndJoin();
    }

    // Runs on the login thread, as the login dialog does before a connection.
    void StartLogin(const std::string& user, const std::string& password) {
        // Run executes the lambda on the login thread and returns after it has run. An ASSERT
        // inside leaves only the lambda, but its failure still fails the test.
        Owner->Run([&] {
            ASSERT_TRUE(Settings.Load());
            ASSERT_TRUE(Settings.SelectServer());
            ASSERT_TRUE(Settings.SelectWebDomain());
            Owner->LoginUserName = user;
            Owner->Password = password;
            Owner->ConnectToServer();
        });
    }
    bool WaitForEvent(const std::string& event) {
        // Waits on the owner's recorded events until one equals `event`. Returns false when
        // WaitFor gives up.
        return Owner->WaitFor([&](const std::vector<std::string>& events) { return Has(events, event); });
    }
    // The simulator's record of the COUNT-th item of KIND, as its JSON text.
    std::string Record(const std::string& kind, int count = 1) {
        // Sends "wait KIND COUNT 10". The reply is the record's JSON, or an error line such as
        // "ERR timeout" when fewer than COUNT records exist within the limit. Example:
        // Record("login", 2) sends "wait login 2 10" and returns the second login's record.
        return (*Control)("wait " + kind + " " + std::to_string(count) + " 10");
    }
    void LogIn() {
        StartLogin("demo", "demo123");
        ASSERT_TRUE(WaitForEvent("SignalLoginDone"));
    }

    // Static and shared by the suite: created in SetUpTestSuite and released in TearDownTestSuite.
    static inline std::unique_ptr<SimProcess> Simulator;
    static inline std::unique_ptr<SimControl> Control;

    TempFolder Folder;
    plat::ManualClock Clock;
    // Declared after Clock so the clock exists before it is installed and is uninstalled before it
    // is destroyed.
    plat::ScopedClock InstalledClock{Clock};
    TraceCapture Traces;
    CSettings Settings{Folder.Path / "quillon"};
    // Members are built in declaration order, so Settings must come before the socket that is
    // given it.
    CMySocket Socket{Settings};
    std::unique_ptr<TestOwner> Owner;     // created and destroyed on the login thread
    std::unique_ptr<TestMainWindow> Main; // likewise
    plat::Event Ready{plat::Event::Reset::Manual};
    // Declared last so every member its lambda touches is built first. The thread itself runs only
    // after Login.Start() in the constructor.
    plat::FunctionThread Login{[this] {
        Owner = std::make_unique<TestOwner>(Settings, Socket);
        Main = std::make_unique<TestMainWindow>(*Owner);
        Owner->MainWindow = Main.get();
        // The heartbeat timer is started and stopped on this thread, around the loop, and stopped
        // before Owner is destroyed.
        Owner->StartHeartbeatTimer();
        Ready.Set();
        // Returns after QuitAndJoin in the destructor ends the loop.
        const int code = plat::RunMessageLoop();
        Owner->StopHeartbeatTimer();
        Main.reset();
        Owner.reset();
        return code;
    }};
};

TEST_F(QuoteSource, FromStartToLoggedInWithAPasswordThatNeedsEscaping) {
    // The password holds &, space, #, + and %, each of which would change a query string if sent
    // unencoded. The record must show it intact.
    StartLogin("tricky", "p&ss #1+%");
    ASSERT_TRUE(WaitForEvent("SignalLoginDone"));
    const std::string login = Record("login");
    EXPECT_NE(login.find("\"password\": \"p&ss #1+%\""), std::string::npos) << login;
    EXPECT_NE(login.find("\"verdict\": \"accepted\""), std::string::npos) << login;
    EXPECT_NE(login.find("\"version\": \"1,1,0,5\""), std::string::npos) << login;
    EXPECT_NE(login.find("\"errors\": []"), std::string::npos) << login;
    EXPECT_NE(Record("node_request").find("\"answer\": \"config\""), std::string::npos);

    Owner->Run([&] {
        EXPECT_EQ(Owner->AccountName, "Tricky Trader");
        // The session key received at login is 32 characters.
        EXPECT_EQ(Settings.SessionKey.size(), 32u);
        EXPECT_EQ(Owner->ConfigReceived, 1);
    });
    // The served configuration replaced config.xml.
    auto config = plat::ReadWholeFile(Folder.Path / "config.xml");
    ASSERT_TRUE(config);
    EXPECT_NE(config->find("UpdateList2"), std::string::npos);

    // Index reports in pieces of 7 bytes: frames split and joined across receives.
    ASSERT_EQ((*Control)("chunk 7 0"), "OK");
    Owner->Run([&] { EXPECT_TRUE(Socket.RequestIndexReport()); });
    // Each backslash of the path appears four times in the literal, once doubled for C++ and once
    // for the JSON escaping of the record. The record therefore holds Root\SH\HQ\000001.RPT.
    EXPECT_NE(Record("node_request", 2).find("Root\\\\SH\\\\HQ\\\\000001.RPT"), std::string::npos);
    ASSERT_TRUE(WaitForEvent("MainWindow 1125"));
    ASSERT_TRUE(WaitForEvent("MainWindow 1126"));
    // Both MainWindow events are awaited first, so the index records have been delivered before
    // Main is read.
    EXPECT_EQ(Main->ShIndexRecord().Code(), "000001");
    EXPECT_EQ(Main->SzIndexRecord().Code(), "399001");

    // The pop-up acknowledgement.
    Owner->Run([&] { EXPECT_TRUE(Socket.SendPopupClosed("20240102093000", "tail")); });
    const std::string closed = Record("popup_closed");
    EXPECT_NE(closed.find("\"first\": \"20240102093000\""), std::string::npos) << closed;
    EXPECT_NE(closed.find("\"errors\": []"), std::string::npos) << closed;
}

TEST_F(QuoteSource, RefusedLoginShowsTheReasonAndTheClientCloses) {
    // A wrong password: the refusal message, then the close notification, and the simulator
    // records that the client closed.
    StartLogin("demo", "wrong");
    ASSERT_TRUE(WaitForEvent("Message 登录失败！用户名或密码错误"));
    ASSERT_TRUE(WaitForEvent("SocketEvent 3 1"));
    EXPECT_NE(Record("close").find("\"by\": \"client\""), std::string::npos);
    // Idle confirms the connection has fully ended before the owner's state is checked.
    EXPECT_EQ((*Control)("wait-idle 10"), "OK");
    Owner->Run([&] {
        EXPECT_EQ(Owner->LoggedIn, 0);
        EXPECT_EQ(Owner->ConnectionState, StateDisconnected);
    });
}

TEST_F(QuoteSource, ServersKickEndsTheSessionWithoutAReconnect) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_EQ((*Control)("kick"), "OK 1");
    ASSERT_TRUE(WaitForEvent("Message 与服务器的连接已断开，您的账号已在其他地方登录"));
    EXPECT_EQ((*Control)("wait-idle 10"), "OK") << "the client closed the connection";
    Owner->Run([&] { EXPECT_EQ(Owner->ConnectionState, StateDisconnected); });
    // No second connect within 0.2 s: a kick does not lead to a reconnection.
    EXPECT_EQ((*Control)("wait connect 2 0.2"), "ERR timeout");
}

TEST_F(QuoteSource, DroppedConnectionIsMadeAgainAndLoggedInAgain) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_EQ((*Control)("drop"), "OK 1");
    // A second accepted login shows the dropped connection was made again.
    EXPECT_NE(Record("login", 2).find("\"verdict\": \"accepted\""), std::string::npos);
    ASSERT_TRUE(WaitForEvent("StartWebSessionCheck")); // a later login shows the main window
    // One connected notification per connection: the first and the rebuilt one.
    EXPECT_EQ(Owner->Count("SocketEvent 2 0"), 2);
    // The configuration request is not repeated on the rebuilt connection.
    EXPECT_EQ((*Control)("wait node_request 2 0.2"), "ERR timeout") << "the configuration is asked once";
}

TEST_F(QuoteSource, ServerThatNeverSendsTheConfigurationGetsTheLoginFiveSecondsLater) {
    ASSERT_EQ((*Control)("config-mode never"), "OK");
    StartLogin("demo", "demo123");
    EXPECT_NE(Record("node_request").find("\"answer\": \"ignored\""), std::string::npos);
    // An empty Run returns only after the login thread has finished the handler queued before it.
    // Without it, Clock.Advance could come before the wait exists and never fire it.
    Owner->Run([] {}); // the request's handler, which starts the wait, has ended
    // Before the clock moves, no login is sent.
    EXPECT_EQ((*Control)("wait login 1 0.2"), "ERR timeout");
    // Advancing the manual clock by exactly LoginWaitMs fires the wait, and the login follows.
    Clock.Advance(LoginWaitMs);
    EXPECT_NE(Record("login").find("\"verdict\": \"accepted\""), std::string::npos);
    ASSERT_TRUE(WaitForEvent("SignalLoginDone"));
}

TEST_F(QuoteSource, SilentServerIsLeftAtTheThirdHeartbeatAndTheCorruptStreamToo) {
    // With echoes off, the client receives no heartbeat replies.
    ASSERT_EQ((*Control)("echo off"), "OK");
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // Ticks one and two send heartbeats that the simulator does not echo. The third tick rebuilds
    // the connection instead.
    for (int tick = 1; tick <= 2; ++tick) {
        Clock.Advance(HeartbeatPeriodMs);
        EXPECT_NE(Record("heartbeat", tick).find("\"echoed\": false"), std::string::npos) << tick;
    }
    Clock.Advance(HeartbeatPeriodMs);
    // The second login is the rebuilt connection's.
    EXPECT_NE(Record("login", 2).find("\"verdict\": \"accepted\""), std::string::npos);
    EXPECT_TRUE(Traces.Contains("心跳检查与行情源的连接已超时，将断开连接后再尝试重新连接..."));
    // No third heartbeat reaches the simulator, because the connection was closed instead.
    EXPECT_EQ((*Control)("wait heartbeat 3 0.2"), "ERR timeout") << "closed instead";

    // A BlockLength the stream cannot hold: closed, and made again.
    ASSERT_TRUE(WaitForEvent("StartWebSessionCheck"));
    // The simulator sends these bytes as they are. The client must close and reconnect, giving the
    // third login.
    ASSERT_EQ((*Control)("raw ffffffff"), "OK 1");
    EXPECT_NE(Record("login", 3).find("\"verdict\": \"accepted\""), std::string::npos);
    EXPECT_TRUE(Traces.AnyStartsWith("CMySocket::ProcessBuffer 数据流已损坏"));
}

TEST_F(QuoteSource, GuestLogsInUnderTheMachineIdAndItsSignOffCanRegisterIt) {
    // Sent through Utf8 because the control channel reads UTF-8. The reply's name later lands in
    // the registry.
    ASSERT_EQ((*Control)(Utf8("signoff-reply 1 张三")), "OK");
    // Guest mode is begun in its own Run before the settings are loaded and the connection is
    // started.
    Owner->Run([&] { ASSERT_TRUE(Owner->BeginGuestLogin()); });
    Owner->Run([&] {
        ASSERT_TRUE(Settings.Load());
        ASSERT_TRUE(Settings.SelectServer());
        ASSERT_TRUE(Settings.SelectWebDomain());
        Owner->ConnectToServer();
    });
    ASSERT_TRUE(WaitForEvent("SignalLoginDone"));
    // The guest logs in under its machine id wrapped in tildes.
    EXPECT_NE(Record("login").find("\"user\": \"~001A2B3C4D5E~\""), std::string::npos);
    Owner->Run([&] { EXPECT_TRUE(Socket.SendGuestSignOff(Owner->LoginUserName)); });
    EXPECT_NE(Record("signoff").find("~001A2B3C4D5E~"), std::string::npos);
    // Two refreshes: one from the guest login, one from the sign-off reply.
    ASSERT_TRUE(Owner->WaitFor([](const std::vector<std::string>& events) {
        return std::count(events.begin(), events.end(), "RefreshControls") ==
               2; // the guest login's, the reply's
    }));
    Owner->Run([&] { EXPECT_EQ(Owner->GuestMode, 0); });
    // The registry file was set to this test's folder in the constructor, so this reads only this
    // test's values.
    auto flags = plat::RegistryKey::Open(FlagsKey);
    ASSERT_TRUE(flags);
    EXPECT_EQ(flags->Query("RegName"), plat::RegValue::FromString("张三"));
}

} // namespace
