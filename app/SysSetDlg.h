#pragma once
// CSysSetDlg ("系统设置"): whether the program starts with the system, and what closing the main
// window means. The start-with-the-system choice is the login dialog's "开机运行" (the autostart
// entry); the close choice goes to the Flags key.
//
// Threads: a modal dialog of the main window, on the main thread. It reads and writes the login
// dialog's RunAtStartup fields from there, as the login dialog's fields are only changed while the
// user is at that dialog, which is hidden while the main window shows this one.
#include "app/CloseChoice.h"
#include "platform/Dialog.h"

#include <cstdint>

class CLoginDlgV2;
class CSettings;

inline constexpr int IDD_SYSSET = 346;
inline constexpr int IDC_RUN_WITH_SYSTEM = 1054;

class CSysSetDlg : public plat::Dialog {
public:
    CSysSetDlg(CSettings& settings, CLoginDlgV2& login);

    // Exchanged with the controls.
    std::int32_t RunChoice = 0; // check box 1054
    CloseAction CloseChoice = CloseAction::ToTray;

protected:
    bool OnInitDialog() override;
    // "保存设置": stores the close choice and, only when it changed, the start-with-the-system choice.
    void OnOK() override;

private:
    CSettings& Config;
    CLoginDlgV2& Login;
};
