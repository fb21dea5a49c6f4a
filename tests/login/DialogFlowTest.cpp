// Switching user, cancelling and the links of the login dialog, with the main window beside it as
// start-up makes it.
#include "tests/login/LoginFixture.h"

#include "app/ShellIds.h"
#include "platform/Controls.h"
#include "platform/Input.h"
#include "platform/MessageLoop.h"
#include "platform/system/Shell.h"
#include "quote/QuoteMessages.h"

#include <regex>
#include <vector>

namespace {

// Adds a helper that performs the first login and copies start-up's steps: the main frame opened
// beside the dialog, then the dialog disabled and hidden.
class Flow : public LoginTest {
protected:
    // The first login accepted and start-up done: the dialog hidden, the main window maximised.
    void LogInAndStart(CLoginDlgV2& dialog, std::unique_ptr<CMainFrame>& main, bool remember, bool guest) {
        // A guest login takes a single click. Otherwise the name, the password and the remember
        // box are filled in before the login button.
        if (guest) {
            Click(dialog, IDC_GUEST);
        } else {
            Type(dialog, IDC_USERNAME, "demo");
            Type(dialog, IDC_PASSWORD, "demo123");
            Check(dialog, IDC_REMEMBER, remember);
            Click(dialog, IDC_LOGIN);
        }
        // The accepted login is posted to the dialog as a socket event, with no real server
        // answer.
        AcceptLogin(dialog);
        main = OpenMainFrame(dialog);
        // Disabling the inputs before hiding mirrors start-up, so the tests start from the state
        // the program is in once logged in.
        dialog.EnableLoginInputs(false);
        dialog.ShowLoginWindow(false);
        Pump();
        // These are ASSERTs in a helper, so a failure returns only from the helper. The calling
        // test still runs on unless it checks for fatal failures.
        ASSERT_FALSE(Shown(dialog));
        ASSERT_TRUE(plat::IsZoomed(main->GetSafeHwnd()));
    }
};

struct SwitchCase {
    const char* Case;
    bool Remember;
    bool Guest;
    // The expected contents of the boxes once the dialog is shown again for a user switch.
    const char* UserName; // in the box afterwards (GBK)
    const char* Password;
};

class SwitchUser : public Flow, public testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchUser, ShowsTheDialogWithWhatIsKeptAndTheNextLoginMakesANewConnection) {
    const SwitchCase& c = GetParam();
    auto dialog = OpenDialog();
    std::unique_ptr<CMainFrame> main;
    // Each case logs in its own way, then switches user from the main window's command.
    LogInAndStart(*dialog, main, c.Remember, c.Guest);

    // SendMessage runs the handler before returning, so the checks below see its result.
    plat::SendMessage(main->GetSafeHwnd(), plat::WM_COMMAND, plat::MakeWParam(ID_SWITCH_USER, 0), 0);
    EXPECT_TRUE(Shown(*dialog));
    EXPECT_FALSE(plat::IsWindowVisible(main->GetSafeHwnd()));
    EXPECT_EQ(plat::GetForegroundWindow(), dialog->GetSafeHwnd());
    EXPECT_TRUE(plat::IsWindowEnabled(dialog->GetDlgItem(IDC_LOGIN)));
    // The switch is only marked as pending, and guest mode is cleared so the next login is a
    // normal one.
    EXPECT_EQ(dialog->SwitchUserPending, 1);
    EXPECT_EQ(dialog->GuestMode.load(), 0);
    EXPECT_EQ(Text(*dialog, IDC_USERNAME), c.UserName);
    EXPECT_EQ(Text(*dialog, IDC_PASSWORD), c.Password);
    // The old connection is left alone until the next login.
    EXPECT_EQ(dialog->LoggedIn.load(), 1); // the connection is not touched until the next login

    Type(*dialog, IDC_USERNAME, "other");
    Type(*dialog, IDC_PASSWORD, "pw");
    Click(*dialog, IDC_LOGIN);
    EXPECT_EQ(dialog->SwitchUserPending, 0);
    // Two connections: the first login's, and the new one started by this login.
    EXPECT_EQ(dialog->ConnectCount, 2u);
    EXPECT_TRUE(Connecting(*dialog));
    // A new connection is being made and the client is not logged in until it is accepted.
    EXPECT_EQ(dialog->LoggedIn.load(), 0);

    // A later accepted login hides the dialog and brings the main window back.
    AcceptLogin(*dialog);
    EXPECT_FALSE(Shown(*dialog));
    EXPECT_TRUE(plat::IsZoomed(main->GetSafeHwnd()));
    EXPECT_TRUE(plat::IsWindowVisible(main->GetSafeHwnd()));
}

// The three cases show what the dialog keeps. Without remember, the name stays and the password is
// emptied. With remember, both stay. After a guest login, both boxes are empty.
INSTANTIATE_TEST_SUITE_P(Login, SwitchUser,
                         testing::Values(SwitchCase{"PasswordForgotten", false, false, "demo", ""},
                                         SwitchCase{"PasswordRemembered", true, false, "demo", "demo123"},
                                         SwitchCase{"GuestForgotten", false, true, "", ""}),
                         [](const testing::TestParamInfo<SwitchCase>& c) {
                             // The case label becomes the test's name suffix, such as
                             // Login/SwitchUser.ShowsThe.../PasswordRemembered.
                             return std::string(c.param.Case);
                         });

TEST_F(Flow, ShowingTheMainWindowAgainCancelsAPendingSwitch) {
    auto dialog = OpenDialog();
    std::unique_ptr<CMainFrame> main;
    LogInAndStart(*dialog, main, false, false);
    // The switch message goes straight to the dialog, which sets the pending flag without a click
    // in the main window.
    plat::SendMessage(dialog->GetSafeHwnd(), WMU_SWITCH_USER);
    ASSERT_EQ(dialog->SwitchUserPending, 1);
    // Opening the main window from the tray menu while a switch is pending must show the main
    // window, hide the dialog and clear the flag.
    ASSERT_TRUE(plat::input::MenuCommand(dialog->GetSafeHwnd(), ID_TRAY_OPEN));
    Pump();
    EXPECT_TRUE(plat::IsWindowVisible(main->GetSafeHwnd()));
    EXPECT_FALSE(Shown(*dialog));
    EXPECT_EQ(dialog->SwitchUserPending, 0);
}

// --- Cancel -------------------------------------------------------------------------------------

bool QuitPosted() {
    // Drains and dispatches everything queued on this thread and reports whether a quit was among
    // it. Anything queued earlier by Pump has already been handled and is not seen here.
    plat::Msg msg;
    bool quit = false;
    while (plat::PeekMessage(msg)) {
        quit = quit || msg.Message == plat::WM_QUIT;
        plat::DispatchMessage(msg);
    }
    return quit;
}

TEST_F(LoginTest, CancelBeforeAnyLoginEndsTheLoginThread) {
    auto dialog = OpenDialog();
    Type(*dialog, IDC_USERNAME, "typed");
    // The close button is clicked directly rather than through Click, so the quit stays in the
    // queue for QuitPosted instead of being pumped away.
    plat::Status clicked = plat::input::Click(dialog->GetDlgItem(IDC_CLOSE));
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(QuitPosted());
    // The typed name is stored in the dialog's member before it ends, so the controls were read
    // before the quit.
    EXPECT_EQ(dialog->UserNameEdit, "typed"); // the controls were taken in first
}

TEST_F(LoginTest, EscapeAndTheCloseBoxCancelToo) {
    auto dialog = OpenDialog();
    // IDCANCEL is what Escape sends. Posting it and then closing through the close box must each
    // post a quit.
    plat::PostMessage(dialog->GetSafeHwnd(), plat::WM_COMMAND, plat::MakeWParam(plat::IDCANCEL, 0), 0);
    EXPECT_TRUE(QuitPosted());
    ASSERT_TRUE(plat::input::Close(dialog->GetSafeHwnd()));
    EXPECT_TRUE(QuitPosted());
    // Both routes only post a quit; the dialog window itself still exists.
    EXPECT_TRUE(plat::IsWindow(dialog->GetSafeHwnd()));
}

// Once logged in, closing the dialog during a pending switch drops the switch and hides the
// dialog, and no quit is posted.
TEST_F(Flow, CancelWhileLoggedInOnlyHidesTheDialog) {
    auto dialog = OpenDialog();
    std::unique_ptr<CMainFrame> main;
    LogInAndStart(*dialog, main, false, false);
    plat::SendMessage(dialog->GetSafeHwnd(), WMU_SWITCH_USER);
    Click(*dialog, IDC_CLOSE);
    EXPECT_FALSE(Shown(*dialog));
    EXPECT_EQ(dialog->SwitchUserPending, 0);
    EXPECT_FALSE(QuitPosted());
}

TEST_F(Flow, CancelAfterALostLoginHidesTheDialogOrClosesTheHiddenMainWindow) {
    auto dialog = OpenDialog();
    std::unique_ptr<CMainFrame> main;
    LogInAndStart(*dialog, main, false, false);
    // Refused on a later login: back at the dialog, logged out.
    plat::PostMessage(dialog->GetSafeHwnd(), quote::WMU_SOCKET_EVENT, quote::SocketLoginRefused, 0);
    Pump();
    ASSERT_TRUE(Shown(*dialog));
    ASSERT_FALSE(plat::IsWindowVisible(main->GetSafeHwnd()));

    // With the main window hidden, closing asks it to close. It still exists afterwards, so it is
    // hidden, not destroyed.
    Click(*dialog, IDC_CLOSE); // main window hidden: it is asked to close, and hides the dialog
    EXPECT_FALSE(Shown(*dialog));
    EXPECT_FALSE(plat::IsWindowVisible(main->GetSafeHwnd()));
    EXPECT_TRUE(plat::IsWindow(main->GetSafeHwnd()));

    // Both windows are shown again by hand, to take the other branch of the same close.
    plat::ShowWindow(main->GetSafeHwnd(), plat::SW_SHOWMAXIMIZED);
    plat::ShowWindow(dialog->GetSafeHwnd(), plat::SW_SHOW);
    Click(*dialog, IDC_CLOSE); // main window visible: the dialog only hides
    EXPECT_FALSE(Shown(*dialog));
    EXPECT_TRUE(plat::IsWindowVisible(main->GetSafeHwnd()));
    // Only the queue left after the second close is checked; the first close's messages were
    // pumped by Click.
    EXPECT_FALSE(QuitPosted());
}

// --- Links --------------------------------------------------------------------------------------

struct LinkCase {
    const char* Case;
    int Control;
    const char* Address;
};

class Link : public LoginTest, public testing::WithParamInterface<LinkCase> {
protected:
    // Restores the default shell handler, so the recording handler and its captured locals do not
    // outlive this test.
    ~Link() override { plat::SetShellHandler({}); }
    std::vector<plat::ShellRequest> Requests;
};

TEST_P(Link, StartsTheBrowserAndElseOpensTheAddress) {
    const LinkCase& c = GetParam();
    bool browserStarts = true;
    // The handler records every request. It refuses only the browser start, and only once
    // browserStarts is false.
    plat::SetShellHandler([&](const plat::ShellRequest& request) -> plat::Status {
        Requests.push_back(request);
        if (request.File == "iexplore" && !browserStarts)
            return plat::Error{"not found"};
        return plat::Ok{};
    });
    auto dialog = OpenDialog();
    Click(*dialog, c.Control);
    // With the browser available, one request is made: the browser is opened with the address as
    // its parameter, in a normal window.
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].Verb, "open");
    EXPECT_EQ(Requests[0].File, "iexplore");
    EXPECT_EQ(Requests[0].Parameters, c.Address);
    EXPECT_EQ(Requests[0].Show, plat::ShowCommand::Normal);

    browserStarts = false;
    Requests.clear();
    Click(*dialog, c.Control);
    // A refused browser start is followed by a second request that opens the address itself as the
    // file, with no parameters.
    ASSERT_EQ(Requests.size(), 2u);
    EXPECT_EQ(Requests[1].Verb, "open");
    EXPECT_EQ(Requests[1].File, c.Address);
    EXPECT_EQ(Requests[1].Parameters, "");
}

// The register and password addresses match the entries LoginTest writes into config.xml. The home
// page address is not among them.
INSTANTIATE_TEST_SUITE_P(
    Login, Link,
    testing::Values(LinkCase{"Register", IDC_REGISTER, "http://127.0.0.1:9/register/Register.aspx"},
                    LinkCase{"Password", IDC_GETPWD, "http://127.0.0.1:9/UserCenter/GetPwd.aspx"},
                    LinkCase{"HomePage", IDC_HOME, "http://www.marrowby.com.cn/"}),
    [](const testing::TestParamInfo<LinkCase>& c) { return std::string(c.param.Case); });

} // namespace
