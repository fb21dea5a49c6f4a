// The real client's main window against the simulators: the status bar shows both indices as the
// quote source reports them, again after the connection was dropped and made again, and the icon
// buttons of the service menu open their pages.
#include "tests/integration/ClientFixture.h"

namespace {

class MainFrameIntegration : public ClientIntegration {};

TEST_F(MainFrameIntegration, TheStatusBarShowsBothIndicesAsReportedAndAgainAfterAReconnect) {
    StartServers();
    auto client = StartClient(LogInAsDemo + "click CMainFrame 10001\n" + StayRunning);
    const std::size_t shown = Expect(*client, "^window shown CMainFrame ", LoginMs);
    Expect(*client, "^status pane CMainFrame 59393 2 \"客服热线：400-820-3108\" #055490$", ReactionMs, shown);
    // The service menu's first icon: its page, relative to the web domain, with a page token.
    Expect(*client,
           "^shell start \"open\" \"iexplore.exe\" \"" + Web->Url() + "Message/Message.aspx\\?v=[0-9A-F]+\"$",
           ReactionMs, shown);
    Control("wait login 1 5");

    // Previous closes 3050.12 and 9874.33 (tools/sim/data/index.json): up in red, down in green.
    EXPECT_EQ(Control("report SH 3105.20"), "1");
    EXPECT_EQ(Control("report SZ 9800.00"), "1");
    Expect(*client,
           "^status pane CMainFrame 59393 0 \"上证: 3105\\.20    55\\.08    1\\.81%    [0-9]+\\.[0-9]{2}亿\" "
           "#FF0000$",
           ReactionMs, shown);
    Expect(*client,
           "^status pane CMainFrame 59393 1 \"深证: 9800\\.00    -74\\.33    -0\\.75%    "
           "[0-9]+\\.[0-9]{2}亿\" #308014$",
           ReactionMs, shown);
    EXPECT_EQ(Control("report SH 3000.00"), "1");
    const std::size_t fell = Expect(
        *client,
        "^status pane CMainFrame 59393 0 \"上证: 3000\\.00    -50\\.12    -1\\.64%    [^\"]+\" #308014$",
        ReactionMs, shown);

    // The connection goes and is made again; the next reports reach the window as before. The
    // simulator records the login before it answers, so a report may still overtake the answer (and
    // is then dropped by the client, as it should be): it is pushed again until one gets through.
    EXPECT_EQ(Control("drop"), "1");
    Control("wait login 2 15");
    const std::regex again = Utf8Pattern(
        "^status pane CMainFrame 59393 1 \"深证: 9900\\.50    26\\.17    0\\.27%    [^\"]+\" #FF0000$");
    bool shownAgain = false;
    for (int attempt = 0; attempt < 10 && !shownAgain; ++attempt) {
        EXPECT_EQ(Control("report SZ 9900.50"), "1");
        shownAgain = client->WaitForLine(again, 1000, fell).has_value();
    }
    EXPECT_TRUE(shownAgain);
    EXPECT_FALSE(Logged(*client, "^window shown CLoginDlgV2", shown));
    EXPECT_FALSE(Logged(*client, "^messagebox shown", shown));
}

} // namespace
