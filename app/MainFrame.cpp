// The main window: creation, layout, showing, minimising and destruction, and the index messages.
#include "app/MainFrame.h"

#include "app/LoginDlg.h"
#include "app/Settings.h"
#include "app/ShellIds.h"
#include "app/ShellText.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Resources.h"
#include "platform/Screen.h"
#include "platform/Trace.h"
#include "platform/system/ProgramDirectory.h"
#include "quote/QuoteMessages.h"
#include "update/AutoUpdate.h"
#include "web/ClientDlg.h"
#include "xml/UIXml.h"

#include <algorithm>

namespace {

// The client panel starts this high; the frame's first size gives it its real size.
constexpr int PanelStartHeight = 100;

} // namespace

CMainFrame::CMainFrame(CSettings& settings, CLoginDlgV2& login)
    : plat::Window("CMainFrame"), Config(settings), Login(login), LoginDialog(login.GetSafeHwnd()) {}

CMainFrame::~CMainFrame() {
    // While the object is whole: the window's destruction runs this class's handlers. The panel's
    // object goes after its window, with the members.
    DestroyWindow();
}

bool CMainFrame::LoadFrame() {
    if (!CreateEx(CreateParams{plat::LoadString(IDR_MAINFRAME), MainFrameStyle, plat::GetWorkArea(), {}, 0}))
        return false;
    plat::SetWindowIcon(GetSafeHwnd(), IDR_MAINFRAME);
    return true;
}

plat::LRESULT CMainFrame::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
    case plat::WM_CREATE:
        return OnCreate();
    case plat::WM_SIZE:
        OnSize(static_cast<int>(plat::LoWord(static_cast<std::uintptr_t>(lParam))),
               static_cast<int>(plat::HiWord(static_cast<std::uintptr_t>(lParam))));
        return 0;
    case plat::WM_CLOSE:
        OnClose();
        return 0;
    case plat::WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == plat::SC_MINIMIZE) {
            OnMinimize();
            return 0;
        }
        break;
    case plat::WM_SHOWWINDOW:
        OnShowWindow(wParam != 0);
        return 0;
    case plat::WM_COMMAND:
        if (OnCommand(static_cast<int>(plat::LoWord(wParam))))
            return 0;
        break;
    case plat::WM_TIMER:
        if (wParam == ID_SIGNOFF_WAIT) {
            CloseForReal(); // the sign-off's reply did not come in time
            return 0;
        }
        break;
    case quote::WMU_SH_INDEX:
        StatusBar.UpdateIndexPane(CMyStatusBar::ShanghaiPane, ShIndexRecord());
        return 0;
    case quote::WMU_SZ_INDEX:
        StatusBar.UpdateIndexPane(CMyStatusBar::ShenzhenPane, SzIndexRecord());
        return 0;
    case quote::WMU_SIGNOFF_DONE:
        CloseForReal();
        return 1;
    case plat::WM_DESTROY:
        OnDestroy();
        return 0;
    default:
        break;
    }
    return plat::Window::WindowProc(message, wParam, lParam);
}

int CMainFrame::OnCreate() {
    const plat::HWND hwnd = GetSafeHwnd();
    if (!StatusBar.Create(hwnd, plat::GetWindowRect(hwnd).Width()))
        return -1;
    CreateIconButtons();
    CreateClientPanel();
    Config.MainWindow = this;
    Config.ClientPanel = Panel.get();
    StartMenuListEngine();
    ShowMenuBar();
    return 0;
}

void CMainFrame::CreateIconButtons() {
    CUIXml menuList;
    if (plat::Status loaded =
            menuList.LoadFile(Config.ProgramDirectory() / "config" / "menu" / "menulist.xml");
        !loaded) {
        TraceError("menulist.xml: ", loaded.GetError());
        plat::MessageBox(GetSafeHwnd(), "加载 xml fail!", AppName, plat::MB_OK);
        return;
    }
    Buttons = ReadTrayIconButtons(menuList);
    const std::size_t count = std::min(Buttons.size(), MaxIconButtons);
    for (std::size_t i = 1; i <= count; ++i) {
        // Hidden until the layout places it.
        const plat::HWND button =
            plat::CreateControl(GetSafeHwnd(), plat::ControlKind::Button,
                                IconButtonBaseId + static_cast<int>(i), "", {}, plat::WS_CHILD);
        if (!button)
            break;
        ButtonWindows.push_back(button);
        const TrayIconButton& item = Buttons[i - 1];
        if (item.Icon.empty())
            continue; // a button the layout leaves hidden
        // An icon that cannot be shown leaves the button without a picture; it still works.
        auto icon = plat::RelativeTo(Config.ProgramDirectory(), item.Icon);
        if (!icon || !plat::SetPictureFile(button, *icon))
            plat::Trace("加载图标失败: " + item.Icon);
        if (!plat::SetToolTip(button, item.Tip))
            plat::Trace("设置图标提示失败: " + item.Tip);
    }
}

void CMainFrame::CreateClientPanel() {
    Panel = std::make_unique<CClientDlg>();
    const plat::Rect client = plat::GetClientRect(GetSafeHwnd());
    Panel->InitialRect = plat::Rect{client.Left, client.Top, client.Right, client.Top + PanelStartHeight};
    if (!Panel->Create(GetSafeHwnd())) {
        plat::Trace("创建客户面板失败！\n");
        Panel.reset();
        return;
    }
    plat::ShowWindow(Panel->GetSafeHwnd(), plat::SW_SHOW);
}

void CMainFrame::StartMenuListEngine() {
    MenuList = std::make_unique<CAutoUpdate>(GetSafeHwnd());
    MenuList->ListAddress = Config.Config().UpdateList2;
    MenuList->Mode = CAutoUpdate::MenuListUpdate;
    if (!MenuList->Start())
        plat::Trace("启动自动更新线程失败！\n");
}

void CMainFrame::OnSize(int cx, int cy) {
    // The frame's own layout: the status bar along the bottom; then the icon buttons take its right
    // end.
    if (const plat::HWND bar = StatusBar.GetSafeHwnd()) {
        plat::MoveWindow(bar, plat::Rect{0, std::max(cy - CMyStatusBar::MinHeight, 0), cx, cy});
        RecalcLayout();
        StatusBar.SetPaneWidths(cx);
    }
    if (Panel)
        plat::MoveWindow(Panel->GetSafeHwnd(),
                         plat::Rect{0, 0, cx, std::max(cy - CMyStatusBar::MinHeight, 0)});
}

void CMainFrame::RecalcLayout() {
    const plat::HWND bar = StatusBar.GetSafeHwnd();
    if (ButtonWindows.empty() || !plat::IsWindow(bar))
        return;
    plat::Rect bounds = plat::GetWindowRect(bar);
    bounds.Right -= IconButtonWidth * static_cast<int>(ButtonWindows.size());
    plat::MoveWindow(bar, bounds);
    int left = bounds.Right;
    for (std::size_t i = 0; i < ButtonWindows.size(); ++i, left += IconButtonWidth) {
        const plat::HWND button = ButtonWindows[i];
        plat::MoveWindow(button, plat::Rect{left, bounds.Top, left + IconButtonWidth, bounds.Bottom});
        // A button without an icon ends the row: it and the ones after it stay hidden.
        if (Buttons[i].Icon.empty())
            return;
        plat::ShowWindow(button, plat::SW_SHOW);
    }
}

void CMainFrame::OnShowWindow(bool show) {
    if (show)
        plat::SendMessage(LoginDialog, WMU_MAINFRAME_SHOWN);
    if (Panel)
        plat::ShowWindow(Panel->GetSafeHwnd(), show ? plat::SW_SHOW : plat::SW_HIDE);
}

void CMainFrame::OnMinimize() {
    // Minimising puts the program into the tray.
    ClosePageWindows();
    plat::ShowWindow(GetSafeHwnd(), plat::SW_HIDE);
    if (Panel)
        plat::ShowWindow(Panel->GetSafeHwnd(), plat::SW_HIDE);
}

void CMainFrame::OnDestroy() {
    CMainFrame* self = this;
    Config.MainWindow.compare_exchange_strong(self, nullptr);
    CClientDlg* panel = Panel.get();
    Config.ClientPanel.compare_exchange_strong(panel, nullptr);
    MenuList.reset(); // stops its thread, waiting at most 3 s
}
