// The login dialog: opening, the login button and its input checks, the other controls, cancel, switch
// user, and the hooks the connection's state machine calls.
#include "app/LoginDlg.h"

#include "app/MainFrame.h"
#include "app/Settings.h"
#include "app/ShellIds.h"
#include "app/ShellText.h"
#include "app/SystemBrowser.h"
#include "platform/Balloon.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "quote/QuoteMessages.h"

namespace {

// Longest user name and password sent, in bytes.
constexpr std::size_t MaxLoginBytes = 39;

int CheckState(bool on) {
    return on ? plat::BST_CHECKED : plat::BST_UNCHECKED;
}

} // namespace

CLoginDlgV2::CLoginDlgV2(CSettings& settings, quote::CMySocket& socket, plat::Event& loginDone,
                         plat::ThreadId mainThread)
    : plat::Dialog(IDD_LOGIN, "CLoginDlgV2"), quote::CLoginOwner(settings, socket), LoginDone(loginDone),
      MainThread(mainThread) {}

CLoginDlgV2::~CLoginDlgV2() {
    // While the object is whole: the window's destruction runs this class's handlers.
    DestroyWindow();
}

bool CLoginDlgV2::OnInitDialog() {
    const plat::HWND hwnd = GetSafeHwnd();
    plat::SetWindowIcon(hwnd, IDR_MAINFRAME);
    plat::SetWindowText(hwnd, AppName);
    plat::SetDlgItemText(hwnd, IDC_HOME, HomePageAddress);
    plat::ShowWindow(GetDlgItem(IDC_GUEST), plat::SW_HIDE);
    plat::SetPicture(GetDlgItem(IDC_LOGIN), IDB_LOGIN);
    plat::SetPicture(GetDlgItem(IDC_GUEST), IDB_GUEST);
    // False only means that the bitmap resource is shown instead of the file.
    plat::SetBackgroundPicture(hwnd, Settings().ProgramDirectory() / "LoginBGV3.bmp", IDB_LOGIN_BG);
    AddTrayIcon();
    if (!Settings().Load())
        ShowMessage("读取配置文件失败！");
    // The server options as the stored flags give them: the boxes are what is stored again when the
    // dialog goes.
    ShowServerOptions();
    ReadRunKey();
    if (!OwnerSet) {
        BecomeSocketOwner();
        OwnerSet = true;
    }
    if (LoggedIn != 0)
        plat::EnableWindow(GetDlgItem(IDC_LOGIN), false);
    else
        LoadLoginSettings();
    StartHeartbeatTimer();
    // The guest login is offered while no user name is known, so that a first-time user can look
    // around without an account.
    plat::ShowWindow(GetDlgItem(IDC_GUEST), LoginUserName.empty() ? plat::SW_SHOW : plat::SW_HIDE);
    // A remembered login starts at once. Should it not start (no server, a refused input), the dialog
    // is shown, so that the reason is not left behind a hidden window.
    if (RememberPassword != 0 && !LoginUserName.empty() && !Password.empty() && OnLogin())
        return true;
    plat::EnableWindow(GetDlgItem(IDC_LOGIN), true);
    plat::ShowWindow(hwnd, plat::SW_SHOW);
    return true;
}

bool CLoginDlgV2::OnLogin() {
    if (!Settings().SelectServer() || !Settings().SelectWebDomain()) {
        ShowMessage("选取服务器失败");
        return false;
    }
    TakeControlValues();
    if (SwitchUserPending != 0) {
        // The next connection is a new one, whatever the old one is doing.
        LoggedIn = 0;
        ConnectionState = quote::StateDisconnected;
    }
    SwitchUserPending = 0;
    if (GuestMode == 0) {
        LoginUserName = UserNameEdit;
    } else if (LoginUserName.empty() && !BeginGuestLogin()) {
        // Guest mode remembered from the last run: the guest name is made now.
        return false;
    }
    LoginUserName = TrimWhiteSpace(LoginUserName);
    if (LoginUserName.empty())
        return RefuseLogin(IDC_USERNAME, "请您输入用户名后再登录!", true);
    if (LoginUserName.size() > MaxLoginBytes)
        LoginUserName.resize(MaxLoginBytes);
    if (LoginUserName.find_first_of("'\"") != std::string::npos)
        return RefuseLogin(IDC_USERNAME, "用户名存在非法字符，请修正后再登录!", true);
    if (Password.empty() && GuestMode == 0)
        return RefuseLogin(IDC_PASSWORD, "请您输入密码后再登录!", false);
    if (Password.size() > MaxLoginBytes)
        Password.resize(MaxLoginBytes);
    EnableLoginInputs(false);
    ConnectToServer();
    return true;
}

bool CLoginDlgV2::RefuseLogin(int control, std::string_view gbkText, bool focusLogin) {
    plat::ShowBalloon(GetDlgItem(control), "", gbkText, plat::BalloonIcon::Warning);
    if (focusLogin)
        plat::SetFocus(GetDlgItem(IDC_LOGIN));
    return false;
}

void CLoginDlgV2::OnGuestLogin() {
    if (BeginGuestLogin())
        OnLogin();
}

void CLoginDlgV2::OnServerOptionClicked() {
    TakeControlValues();
    // A failure here is reported by the next login attempt, which selects again.
    if (Settings().SelectServer())
        Settings().SelectWebDomain();
}

void CLoginDlgV2::OnOK() {
    OnLogin();
}

void CLoginDlgV2::OnCancel() {
    TakeControlValues();
    SwitchUserPending = 0;
    const plat::HWND dialog = GetSafeHwnd();
    if (LoggedIn != 0) {
        plat::ShowWindow(dialog, plat::SW_HIDE);
        return;
    }
    if (const plat::HWND main = MainWindow()) {
        if (plat::IsWindowVisible(main))
            plat::ShowWindow(dialog, plat::SW_HIDE);
        else
            plat::PostMessage(main, plat::WM_CLOSE);
        return;
    }
    plat::PostQuitMessage(0); // no main window yet: the login thread, and so the start-up, ends
}

void CLoginDlgV2::OnSwitchUser() {
    SwitchUserPending = 1;
    if (GuestMode != 0) {
        UserNameEdit.clear();
        Password.clear();
        LoginUserName.clear();
        AccountName.clear();
    } else if (RememberPassword == 0) {
        Password.clear();
    }
    RefreshControls();
    ShowLoginWindow(true);
    EnableLoginInputs(true);
    GuestMode = 0;
}

void CLoginDlgV2::OnMainWindowShown() {
    plat::ShowWindow(GetSafeHwnd(), plat::SW_HIDE);
    SwitchUserPending = 0;
}

void CLoginDlgV2::OpenLink(const std::string& address) {
    OpenInSystemBrowser(address);
}

void CLoginDlgV2::OnCommand(int id, unsigned code) {
    if (code == plat::EN_SETFOCUS && (id == IDC_USERNAME || id == IDC_PASSWORD)) {
        plat::HideBalloon(GetSafeHwnd());
        return;
    }
    if (code != plat::BN_CLICKED)
        return;
    switch (id) {
    case IDC_LOGIN:
    case IDC_LOGIN_ENTER:
        OnLogin();
        break;
    case IDC_GUEST:
        OnGuestLogin();
        break;
    case IDC_ZEROZIVO:
    case IDC_PROXY:
        OnServerOptionClicked();
        break;
    case IDC_REGISTER:
        OpenLink(Settings().Config().Register);
        break;
    case IDC_GETPWD:
        OpenLink(Settings().Config().GetPwd);
        break;
    case IDC_HOME:
        OpenLink(std::string(HomePageAddress));
        break;
    case IDC_CLOSE:
        OnCancel();
        break;
    case ID_TRAY_OPEN:
        OnTrayOpen();
        break;
    case ID_TRAY_SWITCH:
        plat::SendMessage(GetSafeHwnd(), WMU_SWITCH_USER);
        break;
    case ID_TRAY_EXIT:
        OnTrayExit();
        break;
    default:
        break;
    }
}

plat::LRESULT CLoginDlgV2::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
    case plat::WM_COMMAND:
        if (plat::LoWord(wParam) == plat::IDOK || plat::LoWord(wParam) == plat::IDCANCEL)
            break; // Enter and Escape: the dialog's own routing
        OnCommand(static_cast<int>(plat::LoWord(wParam)), plat::HiWord(wParam));
        return 0;
    case quote::WMU_SOCKET_EVENT:
        OnSocketEvent(wParam, lParam);
        return 0;
    case quote::WMU_SESSION_CHECK:
        OnSessionCheck(wParam);
        return 0;
    case WMU_SWITCH_USER:
        OnSwitchUser();
        return 0;
    case WMU_MAINFRAME_SHOWN:
        OnMainWindowShown();
        return 0;
    case WMU_TRAY_NOTIFY:
        return OnTrayNotify(wParam, lParam);
    case WMU_TRAY_START_BLANK:
        StartTrayBlink();
        return 1;
    case WMU_TRAY_STOP_BLANK:
        StopTrayBlink();
        return 1;
    case plat::WM_TIMER:
        if (wParam == quote::ID_LOGIN_WAIT)
            OnLoginWaitTimer();
        else if (wParam == quote::ID_HEARTBEAT)
            OnHeartbeatTimer();
        else if (wParam == ID_BLANK_TRAY)
            OnBlinkTimer();
        return 0;
    case plat::WM_SHOWWINDOW:
        if (wParam != 0 && ConnectCount > 1)
            RefreshControls();
        return 0;
    case plat::WM_DESTROY:
        OnDestroy();
        return 0;
    default:
        break;
    }
    return plat::Dialog::WindowProc(message, wParam, lParam);
}

// --- Controls and fields --------------------------------------------------------------------------

void CLoginDlgV2::TakeControlValues() {
    const plat::HWND hwnd = GetSafeHwnd();
    UserNameEdit = plat::GetDlgItemText(hwnd, IDC_USERNAME);
    Password = plat::GetDlgItemText(hwnd, IDC_PASSWORD);
    RememberPassword = plat::IsDlgButtonChecked(hwnd, IDC_REMEMBER) == plat::BST_CHECKED ? 1 : 0;
    RunAtStartup = plat::IsDlgButtonChecked(hwnd, IDC_RUN_AT_STARTUP) == plat::BST_CHECKED ? 1 : 0;
    Settings().ZeroZivoUser = plat::IsDlgButtonChecked(hwnd, IDC_ZEROZIVO) == plat::BST_CHECKED ? 1 : 0;
    Settings().UseProxy = plat::IsDlgButtonChecked(hwnd, IDC_PROXY) == plat::BST_CHECKED ? 1 : 0;
}

void CLoginDlgV2::RefreshControls() {
    const plat::HWND hwnd = GetSafeHwnd();
    plat::SetDlgItemText(hwnd, IDC_USERNAME, UserNameEdit);
    plat::SetDlgItemText(hwnd, IDC_PASSWORD, Password);
    plat::CheckDlgButton(hwnd, IDC_REMEMBER, CheckState(RememberPassword != 0));
    plat::CheckDlgButton(hwnd, IDC_RUN_AT_STARTUP, CheckState(RunAtStartup != 0));
    ShowServerOptions();
}

void CLoginDlgV2::ShowServerOptions() {
    const plat::HWND hwnd = GetSafeHwnd();
    plat::CheckDlgButton(hwnd, IDC_ZEROZIVO, CheckState(Settings().ZeroZivoUser != 0));
    plat::CheckDlgButton(hwnd, IDC_PROXY, CheckState(Settings().UseProxy != 0));
}

// --- Hooks of the connection's state machine ------------------------------------------------------

plat::HWND CLoginDlgV2::MainWindow() const {
    const CMainFrame* frame = Settings().MainWindow.load();
    return frame ? frame->GetSafeHwnd() : plat::HWND{};
}

void CLoginDlgV2::ShowLoginWindow(bool on) {
    const plat::HWND dialog = GetSafeHwnd();
    const plat::HWND main = MainWindow();
    if (on) {
        if (main)
            plat::ShowWindow(main, plat::SW_HIDE);
        plat::ShowWindow(dialog, plat::SW_RESTORE);
        plat::SetForegroundWindow(dialog);
        return;
    }
    if (!main)
        return;
    plat::ShowWindow(dialog, plat::SW_HIDE);
    plat::PostMessage(main, plat::WM_SHOWWINDOW, 1, 0);
    plat::ShowWindow(main, plat::SW_SHOWMAXIMIZED);
    plat::SetForegroundWindow(main);
}

void CLoginDlgV2::EnableLoginInputs(bool on) {
    for (int id : {IDC_LOGIN, IDC_USERNAME, IDC_PASSWORD, IDC_ZEROZIVO, IDC_PROXY})
        plat::EnableWindow(GetDlgItem(id), on);
    plat::SetPicture(GetDlgItem(IDC_LOGIN), on ? IDB_LOGIN : IDB_LOGIN_OFF);
}

void CLoginDlgV2::SignalLoginDone() {
    LoginDone.Set();
}

void CLoginDlgV2::StartWebSessionCheck() {
    // The client panel's web session check comes with the web pages; until then a later login
    // has nothing to check.
}

void CLoginDlgV2::ShowMessage(std::string_view gbkText) {
    plat::MessageBox(GetSafeHwnd(), gbkText, AppName, plat::MB_OK);
}

quote::IIndexSink* CLoginDlgV2::MainWindowSink() {
    return Settings().MainWindow.load();
}
