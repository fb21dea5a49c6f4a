// The main window's commands: its menus, the icon buttons of the status bar, and the menu bar.
#include "app/MainFrame.h"

#include "app/LoginDlg.h"
#include "app/MainMenu.h"
#include "app/Settings.h"
#include "app/ShellIds.h"
#include "app/ShellText.h"
#include "app/SysSetDlg.h"
#include "app/SystemBrowser.h"
#include "outsoft/DlgOutSoft.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/MessageLoop.h"
#include "platform/Trace.h"
#include "platform/system/Shell.h"
#include "web/ClientDlg.h"
#include "web/PageAddress.h"

#include <exception>

namespace {

inline constexpr int IDD_ABOUTBOX = 100;

} // namespace

bool CMainFrame::OnCommand(int id) {
    if (id > IconButtonBaseId && id <= IconButtonBaseId + static_cast<int>(MaxIconButtons)) {
        OnIconButton(id - IconButtonBaseId);
        return true;
    }
    if (id >= ID_OUTSOFT_FIRST && id <= ID_OUTSOFT_LAST) {
        LaunchOutSoft(Config.OutSoft, static_cast<std::size_t>(id - ID_OUTSOFT_FIRST));
        return true;
    }
    switch (id) {
    case ID_SWITCH_USER:
        plat::SendMessage(LoginDialog, WMU_SWITCH_USER);
        return true;
    case ID_OUTSOFT_SETTINGS:
        OnOutSoftSettings();
        return true;
    case ID_SYSTEM_SETTINGS:
        OnSystemSettings();
        return true;
    case ID_HELP_PAGE:
        OnHelpPage();
        return true;
    case ID_ABOUT_PAGE:
        OnAboutPage();
        return true;
    case ID_APP_ABOUT: {
        plat::Dialog about(IDD_ABOUTBOX, "CAboutDlg");
        about.DoModal(GetSafeHwnd());
        return true;
    }
    default:
        return false;
    }
}

void CMainFrame::OnIconButton(int n) {
    const auto index = static_cast<std::size_t>(n - 1);
    if (index < Buttons.size()) {
        try {
            const PageTokenInputs token{Config.WebDomain(), Panel ? Panel->PageTicket() : std::string(),
                                        Login.ServerTimeOffset.load()};
            const std::string address = BuildPageAddress(Buttons[index].Link, token);
            if (plat::Status started =
                    plat::ShellExecute("open", "iexplore.exe", address, {}, plat::ShowCommand::Maximized);
                !started)
                TraceError("打开图标链接失败: ", started.GetError());
        } catch (const std::exception& failure) {
            plat::Trace(std::string("生成页面地址失败: ") + failure.what());
        }
    }
    // The third icon opens the messages: the tray icon need not blink for them any longer.
    if (n == MessagesIconButton)
        plat::PostMessage(LoginDialog, WMU_TRAY_STOP_BLANK);
}

void CMainFrame::OnSystemSettings() {
    if (SettingsDialogOpen != 0)
        return; // chosen again while it is shown
    SettingsDialogOpen = 1;
    CSysSetDlg dialog(Config, Login);
    dialog.DoModal(GetSafeHwnd());
    SettingsDialogOpen = 0;
}

void CMainFrame::OnOutSoftSettings() {
    CDlgOutSoft dialog(Config);
    if (dialog.DoModal(GetSafeHwnd()) == plat::IDOK)
        ShowMenuBar(); // the saved list has its own items
}

void CMainFrame::OnHelpPage() {
    if (Login.LoggedIn != 0)
        OpenInSystemBrowser(HelpAddress);
}

void CMainFrame::OnAboutPage() {
    // The about page is shown by the shared page window, which comes with the web pages; until then
    // the command has nothing to show it in.
}

void CMainFrame::ShowMenuBar() {
    auto bar = MainMenuBar(Config.OutSoft);
    if (!bar) {
        TraceError("主窗口菜单加载失败: ", bar.GetError());
        return;
    }
    plat::SetMenu(GetSafeHwnd(), std::move(*bar));
}
