// Closing the main window: the close box's choice, the three actions of the close routine, and the
// close that ends the program.
#include "app/MainFrame.h"

#include "app/ClosePromptDlg.h"
#include "app/LoginDlg.h"
#include "app/ShellIds.h"
#include "platform/MessageLoop.h"
#include "platform/Timer.h"
#include "platform/Trace.h"
#include "platform/system/SingleInstance.h"
#include "quote/MySocket.h"
#include "update/AutoUpdate.h"

void CMainFrame::OnClose() {
    const plat::HWND hwnd = GetSafeHwnd();
    if (ProgramUpdate != nullptr && ProgramUpdate->ReadyFlag.load()) {
        // An update waits to be installed when the program ends, whether or not the user took it.
        plat::RemoveProp(hwnd, plat::InstanceMarker);
        ClosePageWindows();
        CloseForReal();
        return;
    }
    if (!plat::IsWindowVisible(hwnd)) {
        // The login dialog asks, with the frame hidden.
        plat::ShowWindow(LoginDialog, plat::SW_HIDE);
        return;
    }
    const std::optional<CloseAction> action = ChooseCloseAction(hwnd, Config);
    if (!action)
        return; // the user thought better of it
    switch (*action) {
    case CloseAction::ToTray:
        CloseToTray();
        break;
    case CloseAction::LogInAgain:
        LogInAgain();
        break;
    case CloseAction::Exit:
        ExitProgram();
        break;
    }
}

void CMainFrame::CloseToTray() {
    ClosePageWindows();
    plat::ShowWindow(GetSafeHwnd(), plat::SW_HIDE);
}

void CMainFrame::LogInAgain() {
    // The guest account is given up without waiting for the server's word.
    if (Login.GuestMode != 0 && !Login.Socket().SendGuestSignOff(Login.LoginUserName))
        plat::Trace("匿名注销发送失败");
    plat::SendMessage(LoginDialog, WMU_SWITCH_USER);
}

void CMainFrame::ExitProgram() {
    const plat::HWND hwnd = GetSafeHwnd();
    plat::RemoveProp(hwnd, plat::InstanceMarker);
    ClosePageWindows();
    if (Login.GuestMode != 0 && Login.LoggedIn != 0) {
        quote::CMySocket& socket = Login.Socket();
        socket.ExitPending = 1;
        if (socket.SendGuestSignOff(Login.LoginUserName)) {
            // The reply (WMU_SIGNOFF_DONE) or the time-out ends the program; the user, who chose to
            // exit, no longer sees the window meanwhile.
            plat::ShowWindow(hwnd, plat::SW_HIDE);
            if (plat::SetTimer(hwnd, ID_SIGNOFF_WAIT, SignOffWaitMs) != 0)
                return;
        }
    }
    CloseForReal();
}

void CMainFrame::CloseForReal() {
    // The platform's default close destroys the window; the main thread's loop ends with it.
    Default(plat::WM_CLOSE, 0, 0);
    plat::PostQuitMessage(0);
}

void CMainFrame::ClosePageWindows() {
    // The page windows come with the web pages; until then there are none to close.
}
