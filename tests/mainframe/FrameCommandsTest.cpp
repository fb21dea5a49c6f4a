// The main window's commands: the icon buttons of the status bar (the third one also stops the tray
// icon's blinking), the settings dialog shown once however often it is chosen, the bound programs'
// menu rebuilt after a save and its items, the help page only while logged in, the about box, and the
// index messages.
#include "tests/mainframe/FrameFixture.h"

#include "app/MainMenu.h"
#include "app/ShellIds.h"
#include "crypto/SystemCipher.h"
#include "outsoft/DlgOutSoft.h"
#include "outsoft/OutSoftList.h"
#include "platform/Input.h"
#include "platform/MessageLoop.h"
#include "platform/StatusBar.h"
#include "platform/TrayIcon.h"
#include "platform/system/AtomicFile.h"
#include "quote/QuoteMessages.h"
#include "tests/outsoft/Person.h"

namespace {

void Must(const plat::Status& status) {
    ASSERT_TRUE(status) << status.GetError().Message;
}

// The plain text of a page token ("v=" and hexadecimal digits up to the end of the address).
std::string TokenText(const std::string& address) {
    const std::size_t at = address.find("v=");
    if (at == std::string::npos)
        return "(no token)";
    std::string bytes;
    for (std::size_t i = at + 2; i + 1 < address.size(); i += 2)
        bytes += static_cast<char>(std::stoi(address.substr(i, 2), nullptr, 16));
    return Tessal::Security::Cryptography::DecryptString(bytes);
}

class Commands : public FrameTest {
protected:
    void Command(int id) { Must(plat::input::MenuCommand(FrameWindow(), static_cast<plat::UINT>(id))); }
};

TEST_F(Commands, IconButtonsOpenTheirPagesAndOnlyTheThirdStopsTheTrayIconsBlinking) {
    WriteThreeIcons();
    LogIn();
    OpenFrame();
    plat::PostMessage(Login->GetSafeHwnd(), WMU_TRAY_START_BLANK);
    Pump();
    ASSERT_EQ(Login->BlinkActive, 1);

    Click(10001);
    EXPECT_EQ(Login->BlinkActive, 1);
    Click(10002);
    EXPECT_EQ(Login->BlinkActive, 1);
    Click(10003);
    EXPECT_EQ(Login->BlinkActive, 0);
    EXPECT_EQ(plat::GetTrayIcons().front().Icon, IDR_TRAY);

    const auto starts = ShellStarts();
    ASSERT_EQ(starts.size(), 3u);
    for (const plat::ShellRequest& start : starts) {
        EXPECT_EQ(start.Verb, "open");
        EXPECT_EQ(start.File, "iexplore.exe");
        EXPECT_EQ(start.Show, plat::ShowCommand::Maximized);
    }
    // Relative pages after the web domain with a page token: the ticket (none yet) and the time.
    EXPECT_TRUE(starts[0].Parameters.starts_with(std::string(WebDomain) + "UserCenter/Index.aspx?v="))
        << starts[0].Parameters;
    EXPECT_TRUE(starts[1].Parameters.starts_with(std::string(WebDomain) + "Help/Index.aspx?from=client&v="))
        << starts[1].Parameters;
    const std::string token = TokenText(starts[0].Parameters);
    EXPECT_EQ(token.size(), 9u) << token;
    EXPECT_EQ(token.substr(0, 1), "|");
    // An absolute page as it is.
    EXPECT_EQ(starts[2].Parameters, "http://127.0.0.1:9/Message/All.aspx");
}

TEST_F(Commands, SettingsChosenTwiceShowsOneDialogAndAgainOnceItIsClosed) {
    WriteThreeIcons();
    LogIn();
    OpenFrame();
    const auto closeIt = [](Person& p) {
        p.See("^window shown CSysSetDlg ");
        p.Click("CSysSetDlg", plat::IDCANCEL);
        p.See("^window closed CSysSetDlg ");
    };
    {
        Person person(*Backend, closeIt);
        Command(ID_SYSTEM_SETTINGS);
        Command(ID_SYSTEM_SETTINGS); // handled while the first one's dialog is shown
        Pump();
    }
    EXPECT_EQ(Count("^window shown CSysSetDlg "), 1u);
    EXPECT_EQ(Frame->SettingsDialogOpen, 0);
    {
        Person person(*Backend, closeIt);
        Command(ID_SYSTEM_SETTINGS);
        Pump();
    }
    EXPECT_EQ(Count("^window shown CSysSetDlg "), 2u);
}

TEST_F(Commands, SavingTheBoundProgramsRebuildsTheirMenuWhoseItemsStartThem) {
    ASSERT_TRUE(SaveOutSoft(Folder.Path / "OutSoft.xml", {{"记事本", "C:\\Windows\\notepad.exe"}}));
    const std::filesystem::path program = Folder.Path / "tools" / "quotes.sh";
    std::filesystem::create_directories(program.parent_path());
    ASSERT_TRUE(plat::WriteFileAtomically(program, "#!/bin/sh\n", 0755));
    WriteThreeIcons();
    LogIn();
    OpenFrame();
    ASSERT_EQ(Count("^menu bar CMainFrame .*\\[32784 \"设置\", -, 32790 \"记事本\"\\]"), 1u);

    // Closed without saving: the menu stays as it is.
    {
        Person person(*Backend, [](Person& p) {
            p.See("^window shown CDlgOutSoft ");
            p.Close("CDlgOutSoft");
            p.See("^window closed CDlgOutSoft ");
        });
        Command(ID_OUTSOFT_SETTINGS);
        Pump();
    }
    EXPECT_EQ(Count("^menu bar CMainFrame "), 1u);

    {
        Person person(*Backend, [&](Person& p) {
            p.See("^window shown CDlgOutSoft ");
            p.Answer(program.string());
            p.Click("CDlgOutSoft", IDC_OUTSOFT_ADD);
            p.See("^list row CDlgOutSoft 1045 1 \"quotes.sh\" ");
            p.Click("CDlgOutSoft", IDC_OUTSOFT_SAVE);
            p.See("^messagebox shown \"[^\"]+\" \"保存设置成功\" OK$");
            p.Answer("OK");
            p.See("^window closed CDlgOutSoft ");
        });
        Command(ID_OUTSOFT_SETTINGS);
        Pump();
    }
    EXPECT_EQ(Count("^menu bar CMainFrame .*\\[32784 \"设置\", -, 32790 \"记事本\", 32791 \"quotes.sh\"\\], "
                    "\"帮助"),
              1u);

    // Each item starts its program; a command beyond the list does nothing.
    Command(ID_OUTSOFT_FIRST);
    Command(ID_OUTSOFT_FIRST + 1);
    Command(ID_OUTSOFT_FIRST + 2);
    Pump();
    const auto starts = ShellStarts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].File, "C:/Windows/notepad.exe");
    EXPECT_EQ(starts[1].File, program.string());
}

TEST_F(Commands, TheHelpPageOpensOnlyWhileLoggedIn) {
    WriteThreeIcons();
    LogIn();
    OpenFrame();
    Command(ID_HELP_PAGE);
    Pump();
    auto starts = ShellStarts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].Verb, "open");
    EXPECT_EQ(starts[0].File, "iexplore");
    EXPECT_EQ(starts[0].Parameters, HelpAddress);

    // The connection is being made again: nothing opens.
    Login->LoggedIn = 0;
    Command(ID_HELP_PAGE);
    Pump();
    EXPECT_EQ(ShellStarts().size(), 1u);
}

TEST_F(Commands, TheAboutBoxShowsTheProductAndItsVersion) {
    WriteThreeIcons();
    LogIn();
    OpenFrame();
    {
        Person person(*Backend, [](Person& p) {
            p.See("^window shown CAboutDlg \"关于 Quillon个股智能跟踪系统\"$");
            p.See("^window enabled CMainFrame 0$");
            p.Click("CAboutDlg", plat::IDOK);
            p.See("^window closed CAboutDlg ");
        });
        Command(ID_APP_ABOUT);
        Pump();
    }
    const plat::HWND none = plat::FindTopLevelWindow("CAboutDlg");
    EXPECT_FALSE(none);
    EXPECT_TRUE(plat::IsWindowEnabled(FrameWindow()));
}

TEST_F(Commands, SwitchUserShowsTheLoginDialogInPlaceOfTheWindow) {
    WriteThreeIcons();
    LogIn();
    OpenFrame();
    Command(ID_SWITCH_USER);
    Pump();
    EXPECT_TRUE(LoginShown());
    EXPECT_FALSE(FrameShown());
    EXPECT_EQ(Login->SwitchUserPending, 1);
}

TEST_F(Commands, IndexMessagesShowTheLatestRecordOfTheirMarket) {
    WriteThreeIcons();
    LogIn();
    OpenFrame();
    // Records as the connection stores them, the report's amount of 123,456,789,012.
    const auto record = [](float previous, float latest) {
        return quote::BuildIndexRecord({20240105'093000, "000001", previous, latest, 123456789012.0f});
    };
    Frame->StoreIndexRecord("SH", record(3000.0f, 3100.0f));
    plat::PostMessage(FrameWindow(), quote::WMU_SH_INDEX);
    Frame->StoreIndexRecord("SZ", record(10000.0f, 9900.0f));
    plat::PostMessage(FrameWindow(), quote::WMU_SZ_INDEX);
    Pump();
    const auto panes = plat::StatusBarGetPanes(plat::GetDlgItem(FrameWindow(), CMyStatusBar::ControlId));
    EXPECT_EQ(panes[0].Text, "上证: 3100.00    100.00    3.33%    1234.57亿");
    EXPECT_EQ(panes[0].TextColour, IndexUpColour);
    EXPECT_EQ(panes[1].Text, "深证: 9900.00    -100.00    -1.00%    1234.57亿");
    EXPECT_EQ(panes[1].TextColour, IndexDownColour);
}

} // namespace
