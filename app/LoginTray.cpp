// The login dialog's side of the tray icon: adding it, its mouse messages, its menu commands and its
// blinking.
#include "app/LoginDlg.h"

#include "app/ShellIds.h"
#include "platform/MessageLoop.h"
#include "platform/Resources.h"
#include "platform/Timer.h"
#include "platform/Trace.h"
#include "quote/MySocket.h"

void CLoginDlgV2::AddTrayIcon() {
    TrayIcon.Create(GetSafeHwnd(), WMU_TRAY_NOTIFY, plat::LoadString(IDR_TRAY));
    TrayIcon.SetIcon(IDR_TRAY);
    TrayIconId = IDR_TRAY;
}

plat::LRESULT CLoginDlgV2::OnTrayNotify(plat::WPARAM iconId, plat::LPARAM mouseMessage) {
    const bool click = mouseMessage == plat::WM_LBUTTONDOWN || mouseMessage == plat::WM_LBUTTONDBLCLK;
    if (click && BlinkActive != 0) {
        // The news the icon blinks for: the message page, in the main window's company.
        StopTrayBlink();
        if (const plat::HWND main = MainWindow()) {
            plat::ShowWindow(main, plat::SW_SHOWNORMAL);
            plat::SetForegroundWindow(main);
        }
        OpenMessagePage();
        return 1;
    }
    return TrayIcon.OnTrayNotification(static_cast<plat::UINT>(iconId), static_cast<plat::UINT>(mouseMessage))
               ? 1
               : 0;
}

void CLoginDlgV2::OpenMessagePage() {
    // The shared page window that shows the message page comes with the web pages.
}

void CLoginDlgV2::StartTrayBlink() {
    if (BlinkActive != 0)
        return;
    plat::Trace("this->SetTimer(ID_BLANK_TRAY,400,NULL)");
    BlinkActive = 1;
    if (plat::SetTimer(GetSafeHwnd(), ID_BLANK_TRAY, BlankTrayMs) == 0) {
        BlinkActive = 0;
        plat::Trace("失败 this->SetTimer(ID_BLANK_TRAY,400,NULL)");
    }
}

void CLoginDlgV2::OnBlinkTimer() {
    plat::Trace("Timer:ID_BLANK_TRAY");
    if (TrayIconId == IDR_TRAY) {
        // String 359 does not exist: the tip stays as it is shown.
        TrayIcon.SetTip(plat::LoadString(IDR_TRAY2));
        if (TrayIcon.SetIcon(IDR_TRAY2))
            TrayIconId = IDR_TRAY2;
        else
            plat::Trace("Change ICON Faild:IDR_TRAY2");
    } else if (TrayIconId == IDR_TRAY2) {
        TrayIcon.SetTip(plat::LoadString(IDR_TRAY));
        if (TrayIcon.SetIcon(IDR_TRAY))
            TrayIconId = IDR_TRAY;
        else
            plat::Trace("Change ICON Faild:IDR_TRAY");
    }
}

void CLoginDlgV2::StopTrayBlink() {
    if (BlinkActive == 0)
        return;
    plat::KillTimer(GetSafeHwnd(), ID_BLANK_TRAY);
    TrayIcon.SetTip(plat::LoadString(IDR_TRAY));
    if (TrayIcon.SetIcon(IDR_TRAY))
        TrayIconId = IDR_TRAY;
    else
        plat::Trace("Stop Blank ICON Faild。");
    BlinkActive = 0;
}

void CLoginDlgV2::OnTrayOpen() {
    if (LoggedIn == 0) {
        plat::ShowWindow(GetSafeHwnd(), plat::SW_SHOW);
        return;
    }
    if (const plat::HWND main = MainWindow(); main && main != GetSafeHwnd()) {
        plat::ShowWindow(main, plat::SW_SHOW);
        plat::SetForegroundWindow(main);
    }
}

void CLoginDlgV2::OnTrayExit() {
    Socket().Close();
    plat::PostThreadMessage(MainThread, plat::WM_QUIT, 0, 0);
}
