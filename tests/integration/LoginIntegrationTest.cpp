// The real client, headless and driven by action scripts, against the real simulators: logging in,
// a refused login, a kick, a dropped connection and its reconnect, a server that never sends the
// configuration, and a second start while the first runs.
#include "tests/integration/ClientFixture.h"

namespace {

// An empty subclass, so these tests are grouped under their own suite name while using the shared
// client fixture.
class LoginIntegration : public ClientIntegration {};

// The trace flag makes the client log its trace lines, which this test checks for order.
TEST_F(LoginIntegration, FromStartToLoggedInAndOutThroughTheTrayMenu) {
    StartServers();
    // The script ends with quit, so the client is expected to leave on its own with code 0.
    auto client = StartClient(LogInAsDemo + "quit\n", true);

    // The index is kept so that the maximised line is looked for only from the main window's
    // showing on.
    const std::size_t shown =
        Expect(*client, "^window shown CMainFrame \"Quillon个股智能跟踪系统-\\[标准版\\]\"", LoginMs);
    // A zero time-out means this line must already be in the log by now.
    Expect(*client, "^window hidden CLoginDlgV2", 0);
    Expect(*client, "^window maximized CMainFrame", ReactionMs, shown);
    // Waits for the exit first, so the trace checks below see the whole log.
    EXPECT_EQ(client->WaitForExit(ReactionMs), 0);
    // Start-up's steps and the shutdown, in their order.
    std::size_t at = Expect(*client, "^trace \"登陆成功。\"$", 0);
    // Each search starts at the previous match, so the three trace lines must appear in this
    // order.
    at = Expect(*client, "^trace \"开始启动自动更新线程。\"$", 0, at);
    at = Expect(*client, "^trace \"程序正常结束。\"$", 0, at);
    Expect(*client, "^process end 0$", 0, at);

    // What the server saw: the configuration request, then the login with the decrypted password.
    const std::string request = Control("wait node_request 1 5");
    EXPECT_NE(request.find("\"answer\": \"config\""), std::string::npos) << request;
    const std::string login = Control("wait login 1 5");
    EXPECT_NE(login.find("\"user\": \"demo\""), std::string::npos) << login;
    EXPECT_NE(login.find("\"password\": \"demo123\""), std::string::npos) << login;
    EXPECT_NE(login.find("\"verdict\": \"accepted\""), std::string::npos) << login;
    // The exit closed the connection.
    EXPECT_NE(Control("wait close 1 5").find("\"by\": \"client\""), std::string::npos);
}

// Control 1058 is clicked before any login. StayRunning keeps the script from ending, so the exit
// checked below comes from the client itself.
TEST_F(LoginIntegration, ClosingTheLoginDialogBeforeAnyLoginEndsTheProgram) {
    StartServers();
    auto client = StartClient("wait window shown CLoginDlgV2\nclick CLoginDlgV2 1058\n" + StayRunning, true);
    EXPECT_EQ(client->WaitForExit(ReactionMs), 0);
    const std::size_t closed = Expect(*client, "^window closed CLoginDlgV2", 0);
    Expect(*client, "^trace \"程序正常结束。\"$", 0, closed);
    EXPECT_FALSE(Logged(*client, "登陆成功"));
    EXPECT_FALSE(Logged(*client, "CMainFrame"));
    // Calls the channel directly rather than Control, because a time-out reply is expected here
    // and Control would count it as a failure.
    EXPECT_EQ(Quote->Control().Command("wait connect 1 0.1"), "ERR timeout");
}

TEST_F(LoginIntegration, ARefusedLoginShowsTheReasonAndTheDialogAgain) {
    StartServers();
    // A 45-character name, longer than what the client sends.
    const std::string name45 = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHI";
    // The answer line lets the script reply OK to the message box the refusal brings up.
    auto client = StartClient("answer OK\n"
                              "wait window shown CLoginDlgV2\n"
                              "type CLoginDlgV2 1000 " +
                              name45 +
                              "\n"
                              "type CLoginDlgV2 1001 wrong\n"
                              "click CLoginDlgV2 1003\n" +
                              StayRunning);

    Expect(*client, "^messagebox shown \"Quillon个股智能跟踪系统\" \"登录失败！用户名或密码错误\" OK",
           LoginMs);
    Expect(*client, "^messagebox answered", ReactionMs);
    // The login button becoming enabled again shows that the dialog is usable for another try.
    Expect(*client, "^control enabled CLoginDlgV2 1003 1", ReactionMs);
    EXPECT_FALSE(Logged(*client, "CMainFrame"));

    // The name went out cut to its first 39 bytes.
    const std::string login = Control("wait login 1 5");
    // The recorded user is the first 39 characters. In ASCII that is 39 bytes,
    // "abcdefghijklmnopqrstuvwxyz0123456789ABC".
    EXPECT_NE(login.find("\"user\": \"" + name45.substr(0, 39) + "\""), std::string::npos) << login;
    EXPECT_NE(login.find(plat::GbkToUtf8Lossy("refused: 用户名或密码错误")), std::string::npos) << login;
    // The client closes the connection, and no new attempt follows a refusal.
    EXPECT_NE(Control("wait close 1 5").find("\"by\": \"client\""), std::string::npos);
    // A 1-second wait for a second connection must time out. As with the check above, the error
    // reply is read directly.
    EXPECT_EQ(Quote->Control().Command("wait connect 2 1"), "ERR timeout");
}

TEST_F(LoginIntegration, AKickShowsTheServersTextAndBringsBackTheDialog) {
    StartServers();
    auto client = StartClient("answer OK\n" + LogInAsDemo + StayRunning);
    // All later searches start here, so the kick's effects are looked for only after the login.
    const std::size_t loggedIn = Expect(*client, "^window shown CMainFrame", LoginMs);

    EXPECT_EQ(Control("kick"), "1");
    const std::size_t message = Expect(
        *client,
        "^messagebox shown \"Quillon个股智能跟踪系统\" \"与服务器的连接已断开，您的账号已在其他地方登录\"",
        ReactionMs, loggedIn);
    Expect(*client, "^window hidden CMainFrame", ReactionMs, loggedIn);
    Expect(*client, "^window shown CLoginDlgV2", ReactionMs, loggedIn);
    Expect(*client, "^control enabled CLoginDlgV2 1003 1", ReactionMs, loggedIn);
    // Checks that the message box came after the main window was shown, not just somewhere in the
    // log.
    EXPECT_GT(message, loggedIn);
    EXPECT_NE(Control("wait close 1 5").find("\"by\": \"client\""), std::string::npos);
}

TEST_F(LoginIntegration, ADroppedConnectionIsMadeAgainAndLoggedInWithoutTheConfiguration) {
    StartServers();
    auto client = StartClient(LogInAsDemo + StayRunning);
    const std::size_t loggedIn = Expect(*client, "^window shown CMainFrame", LoginMs);
    // Makes sure the first login is recorded before the drop, so the login numbered 2 below is the
    // reconnect's.
    Control("wait login 1 5");

    // The reconnect and its login are given 15 seconds.
    EXPECT_EQ(Control("drop"), "1");
    const std::string second = Control("wait login 2 15");
    EXPECT_NE(second.find("\"verdict\": \"accepted\""), std::string::npos) << second;
    Control("wait connect 2 5");
    // The configuration is asked for once per process.
    const std::string requests = Control("received node_request");
    // Counts opening braces in the recorded requests. One brace means a single configuration
    // request across both connections.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), '{'), 1) << requests;
    // Back in front: the main window, without a message and without the dialog.
    Expect(*client, "^window foreground CMainFrame", ReactionMs, loggedIn + 1);
    EXPECT_FALSE(Logged(*client, "^messagebox shown", loggedIn));
    EXPECT_FALSE(Logged(*client, "^window shown CLoginDlgV2", loggedIn));
}

TEST_F(LoginIntegration, AServerThatNeverSendsTheConfigurationIsLoggedIntoAfterFiveSeconds) {
    // The quote source is told never to answer the configuration request, so the client has to
    // give up waiting on its own.
    StartServers({"--config-mode", "never"});
    auto client = StartClient(LogInAsDemo + StayRunning);
    Expect(*client, "^window shown CMainFrame", LoginMs);

    const std::string request = Control("wait node_request 1 5");
    EXPECT_NE(request.find("\"answer\": \"ignored\""), std::string::npos) << request;
    const std::string login = Control("wait login 1 5");
    EXPECT_NE(login.find("\"verdict\": \"accepted\""), std::string::npos) << login;
    // The login waited for the configuration's five seconds.
    std::smatch requestTime, loginTime;
    const std::regex time("\"time\": ([0-9.]+)");
    ASSERT_TRUE(std::regex_search(request, requestTime, time));
    ASSERT_TRUE(std::regex_search(login, loginTime, time));
    // Allows a little slack below five seconds. For example, a request at 100.20 and a login at
    // 105.21 differ by 5.01 and pass.
    EXPECT_GE(std::stod(loginTime[1]) - std::stod(requestTime[1]), 4.9);
}

TEST_F(LoginIntegration, ASecondStartBringsTheRunningMainWindowForwardAndEnds) {
    StartServers();
    // Minimising hides the main window, which the next expectation checks.
    auto first = StartClient(LogInAsDemo + "minimize CMainFrame\n" + StayRunning);
    Expect(*first, "^window shown CMainFrame", LoginMs);
    const std::size_t hidden = Expect(*first, "^window hidden CMainFrame", ReactionMs);

    // The second client shares the first's runtime folder through StartClient's environment, so it
    // finds the running instance. Its short script gives it something to run while it hands over
    // and ends.
    auto second = StartClient("sleep 100\n");
    EXPECT_EQ(second->WaitForExit(ReactionMs), 0);
    EXPECT_FALSE(Logged(*second, "^window shown"));
    EXPECT_FALSE(Logged(*second, "^tray add"));
    // The first client's main window must show again after it was hidden, brought forward by the
    // second start.
    Expect(*first, "^window shown CMainFrame", ReactionMs, hidden);
}

} // namespace
