// The system settings dialog beside a real login dialog on its own thread: the choices it opens
// with, the close choice in the Flags key, and the start-with-the-system choice written (after its
// notice) only when it changed.
#include "app/SysSetDlg.h"

#include "app/LoginDlgThread.h"
#include "app/ShellIds.h"
#include "platform/Controls.h"
#include "quote/MySocket.h"
#include "tests/settingsdlg/SettingsFixture.h"

#include <algorithm>

namespace {

constexpr std::string_view Dlg = "CSysSetDlg";
constexpr std::string_view Notice = "^messagebox shown \"[^\"]+\" \"为了保存开机启动设置，本程序需要写注册表";

class SysSetDialog : public SettingsFixture {
protected:
    ~SysSetDialog() override {
        if (Login) {
            // Should the login dialog write the entry again as it goes, its notice gets an answer
            // (and is counted by the test).
            EXPECT_TRUE(Backend->Answer("OK"));
            Login.reset();
        }
    }

    // The login thread as start-up makes it, its dialog shown.
    CLoginDlgV2& StartLogin() {
        Login = std::make_unique<CLoginDlgV2Thread>(Config, Socket, plat::CurrentThreadId());
        EXPECT_TRUE(Login->Start());
        EXPECT_TRUE(Events.WaitFor(std::regex("^window shown CLoginDlgV2 "), 10'000));
        return *Login->Dialog();
    }

    int RunSettings(CLoginDlgV2& login, Person::Script script) {
        CSysSetDlg dialog(Config, login);
        Person person(*Backend, std::move(script));
        return dialog.DoModal();
    }

    // Event lines so far that match a pattern written in the client's text.
    std::size_t Count(std::string_view gbkPattern) const {
        const auto lines = Events.Lines();
        const std::regex pattern(Person::Utf8(gbkPattern));
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& line) { return std::regex_search(line, pattern); }));
    }
    std::size_t Notices() const { return Count(Notice); }
    bool AnyMessageBox() const { return Count("^messagebox shown ") > 0; }

    static int Checked(plat::HWND window, int id) { return plat::IsDlgButtonChecked(window, id); }

    plat::EventRecorder Events;
    quote::CMySocket Socket{Config};
    std::unique_ptr<CLoginDlgV2Thread> Login;
};

TEST_F(SysSetDialog, OpensWithTheLoginDialogsStartupChoiceAndTheStoredCloseChoice) {
    ASSERT_TRUE(plat::Autostart::Open()->Write(AppName, plat::ProgramPath()));
    CreateFlagsKey();
    ASSERT_TRUE(plat::RegistryKey::Open(FlagsKey)->SetDword("ExitFlag", 2));
    CLoginDlgV2& login = StartLogin();
    EXPECT_EQ(Checked(login.GetSafeHwnd(), IDC_RUN_AT_STARTUP), plat::BST_CHECKED);

    const int result = RunSettings(login, [&](Person& p) {
        p.See("^window shown CSysSetDlg \"系统设置\"$");
        p.See("^control check CSysSetDlg 1054 1$");
        p.See("^control check CSysSetDlg 1057 1$");
        p.Click(Dlg, plat::IDCANCEL);
    });
    EXPECT_EQ(result, plat::IDCANCEL);
    EXPECT_EQ(Flag("ExitNotify"), std::nullopt); // cancelling stores nothing
    EXPECT_EQ(Flag("ExitFlag"), 2u);
    EXPECT_EQ(AutostartEntry(), plat::ProgramPath());
}

TEST_F(SysSetDialog, AFreshInstallationOpensWithMinimiseToTheTray) {
    CLoginDlgV2& login = StartLogin();
    const int result = RunSettings(login, [&](Person& p) {
        p.See("^window shown CSysSetDlg ");
        const plat::HWND dialog = plat::FindTopLevelWindow("CSysSetDlg");
        EXPECT_EQ(Checked(dialog, IDC_RUN_WITH_SYSTEM), plat::BST_UNCHECKED);
        EXPECT_EQ(Checked(dialog, IDC_CLOSE_TO_TRAY), plat::BST_CHECKED);
        EXPECT_EQ(Checked(dialog, IDC_CLOSE_LOGIN_AGAIN), plat::BST_UNCHECKED);
        EXPECT_EQ(Checked(dialog, IDC_CLOSE_EXIT), plat::BST_UNCHECKED);
        p.Close(Dlg);
    });
    EXPECT_EQ(result, plat::IDCANCEL);
}

TEST_F(SysSetDialog, SavingStoresTheCloseChoiceAndLeavesTheStartupAlone) {
    CreateFlagsKey();
    CLoginDlgV2& login = StartLogin();
    const int result = RunSettings(login, [&](Person& p) {
        p.See("^window shown CSysSetDlg ");
        p.Click(Dlg, IDC_CLOSE_EXIT);
        p.Click(Dlg, plat::IDOK);
        p.See("^window closed CSysSetDlg ");
    });
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_EQ(Flag("ExitNotify"), 1u);
    EXPECT_EQ(Flag("ExitFlag"), 2u);
    EXPECT_EQ(Config.ExitNotify, 1);
    EXPECT_EQ(Config.ExitFlag, 2);
    EXPECT_FALSE(AnyMessageBox()); // no notice: the start-up choice did not change
    EXPECT_EQ(AutostartEntry(), std::nullopt);
}

TEST_F(SysSetDialog, WithoutTheFlagsKeyTheCloseChoiceIsNotKept) {
    CLoginDlgV2& login = StartLogin();
    const int result = RunSettings(login, [&](Person& p) {
        p.See("^window shown CSysSetDlg ");
        p.Click(Dlg, IDC_CLOSE_LOGIN_AGAIN);
        p.Click(Dlg, plat::IDOK);
        p.See("^window closed CSysSetDlg ");
    });
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_FALSE(plat::RegistryKey::Open(FlagsKey)); // never created here
    EXPECT_EQ(Config.ExitNotify, 0);
    EXPECT_EQ(Config.ExitFlag, 0);
    EXPECT_FALSE(AnyMessageBox());
}

TEST_F(SysSetDialog, AChangedStartupChoiceShowsTheNoticeAndWritesTheEntryOnce) {
    CreateFlagsKey();
    CLoginDlgV2& login = StartLogin();
    const auto turn = [&](bool on) {
        return RunSettings(login, [&](Person& p) {
            p.See("^window shown CSysSetDlg ");
            p.Check(Dlg, IDC_RUN_WITH_SYSTEM, on);
            p.Click(Dlg, plat::IDOK);
            p.See("^window enabled CSysSetDlg 0$"); // nothing else is done meanwhile
            p.See(Notice);
            p.Answer("OK");
            p.See("^window closed CSysSetDlg ");
        });
    };

    EXPECT_EQ(turn(true), plat::IDOK);
    EXPECT_EQ(AutostartEntry(), plat::ProgramPath());
    EXPECT_EQ(login.RunAtStartup, 1);
    EXPECT_EQ(login.RunAtStartupFound, 1);
    EXPECT_EQ(Checked(login.GetSafeHwnd(), IDC_RUN_AT_STARTUP), plat::BST_CHECKED); // both boxes agree

    // Saved again unchanged: no notice, the entry as it was.
    EXPECT_EQ(RunSettings(login,
                          [&](Person& p) {
                              p.See("^control check CSysSetDlg 1054 1$");
                              p.Click(Dlg, plat::IDOK);
                              p.See("^window closed CSysSetDlg ");
                          }),
              plat::IDOK);
    EXPECT_EQ(Notices(), 1u);
    EXPECT_EQ(AutostartEntry(), plat::ProgramPath());

    EXPECT_EQ(turn(false), plat::IDOK);
    EXPECT_EQ(AutostartEntry(), std::nullopt);
    EXPECT_EQ(Checked(login.GetSafeHwnd(), IDC_RUN_AT_STARTUP), plat::BST_UNCHECKED);

    // The login dialog takes the choice as found: it does not write the entry again when it goes.
    ASSERT_TRUE(Backend->Answer("OK"));
    Login.reset();
    EXPECT_EQ(Notices(), 2u);
}

TEST_F(SysSetDialog, AnAutostartFolderThatCannotBeWrittenIsSilentAfterTheNotice) {
    ASSERT_TRUE(plat::WriteFileAtomically(Folder.Path / "file", ""));
    plat::SetAutostartFolder(Folder.Path / "file" / "autostart");
    CLoginDlgV2& login = StartLogin();
    const int result = RunSettings(login, [&](Person& p) {
        p.See("^window shown CSysSetDlg ");
        p.Check(Dlg, IDC_RUN_WITH_SYSTEM, true);
        p.Click(Dlg, plat::IDOK);
        p.See(Notice);
        p.Answer("OK");
        p.See("^window closed CSysSetDlg ");
    });
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_EQ(Count("^messagebox shown "), 1u); // the notice, and nothing about the failure
    // Both boxes show the choice until the next start reads the real state.
    EXPECT_EQ(login.RunAtStartup, 1);
    EXPECT_EQ(Checked(login.GetSafeHwnd(), IDC_RUN_AT_STARTUP), plat::BST_CHECKED);
}

} // namespace
