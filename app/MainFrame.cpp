#include "app/MainFrame.h"

#include "app/Settings.h"
#include "app/ShellIds.h"
#include "platform/MessageLoop.h"
#include "platform/Resources.h"
#include "platform/Screen.h"
#include "platform/Trace.h"
#include "quote/QuoteMessages.h"

#include <cstdio>

CMainFrame::CMainFrame(CSettings& settings, plat::HWND loginDialog)
    : plat::Window("CMainFrame"), Config(settings), LoginDialog(loginDialog) {}

CMainFrame::~CMainFrame() {
    CMainFrame* self = this;
    Config.MainWindow.compare_exchange_strong(self, nullptr);
    // While the object is whole: the window's destruction runs this class's handlers.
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
        Config.MainWindow = this;
        return 0;
    case plat::WM_CLOSE:
        OnClose();
        return 0;
    case plat::WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == plat::SC_MINIMIZE) {
            // Minimising puts the program into the tray.
            plat::ShowWindow(GetSafeHwnd(), plat::SW_HIDE);
            return 0;
        }
        break;
    case plat::WM_SHOWWINDOW:
        if (wParam != 0)
            plat::SendMessage(LoginDialog, WMU_MAINFRAME_SHOWN);
        return 0;
    case plat::WM_COMMAND:
        if (plat::LoWord(wParam) == ID_SWITCH_USER) {
            plat::SendMessage(LoginDialog, WMU_SWITCH_USER);
            return 0;
        }
        break;
    case quote::WMU_SH_INDEX:
        OnIndexReport("WMU_SH_INDEX", ShIndexRecord());
        return 0;
    case quote::WMU_SZ_INDEX:
        OnIndexReport("WMU_SZ_INDEX", SzIndexRecord());
        return 0;
    default:
        break;
    }
    return plat::Window::WindowProc(message, wParam, lParam);
}

void CMainFrame::OnClose() {
    const plat::HWND hwnd = GetSafeHwnd();
    if (plat::IsWindowVisible(hwnd))
        plat::ShowWindow(hwnd, plat::SW_HIDE);
    else
        plat::ShowWindow(LoginDialog, plat::SW_HIDE); // the login dialog asked, with the frame hidden
}

void CMainFrame::OnIndexReport(const char* message, const quote::IndexRecord& record) {
    // The status bar that shows the indices is still to come; the trace tells that the record
    // arrived.
    char line[128];
    std::snprintf(line, sizeof line, "%s %s %.2f", message, record.Code().c_str(),
                  static_cast<double>(record.LatestValue()));
    plat::Trace(line);
}
