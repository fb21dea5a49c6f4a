#include "app/SysSetDlg.h"

#include "app/LoginDlg.h"
#include "app/Settings.h"
#include "app/ShellText.h"
#include "platform/Controls.h"

CSysSetDlg::CSysSetDlg(CSettings& settings, CLoginDlgV2& login)
    : Dialog(IDD_SYSSET, "CSysSetDlg"), Config(settings), Login(login) {}

bool CSysSetDlg::OnInitDialog() {
    RunChoice = Login.RunAtStartup;
    CloseChoice = StoredCloseAction(Config);
    const plat::HWND hwnd = GetSafeHwnd();
    if (!plat::CheckDlgButton(hwnd, IDC_RUN_WITH_SYSTEM,
                              RunChoice ? plat::BST_CHECKED : plat::BST_UNCHECKED) ||
        !ShowCloseAction(hwnd, CloseChoice)) {
        DestroyWindow(); // a template without the dialog's controls
        return false;
    }
    return true;
}

void CSysSetDlg::OnOK() {
    const plat::HWND hwnd = GetSafeHwnd();
    RunChoice = plat::IsDlgButtonChecked(hwnd, IDC_RUN_WITH_SYSTEM) == plat::BST_CHECKED ? 1 : 0;
    CloseChoice = CheckedCloseAction(hwnd);

    // Without the Flags key (no login saved yet) the choice is not kept; the user is not told.
    if (plat::Status stored = StoreCloseAction(Config, CloseChoice); !stored)
        TraceError("保存关闭选项失败: ", stored.GetError());

    if (RunChoice != Login.RunAtStartup) {
        // Taken as found, too: the login dialog must not write the entry again when it ends.
        Login.RunAtStartup = RunChoice;
        Login.RunAtStartupFound = RunChoice;
        Login.RefreshControls();
        // The notice belongs to the login dialog; this dialog takes no input while it is shown.
        plat::EnableWindow(hwnd, false);
        Login.WriteRunKey(RunChoice != 0);
        plat::EnableWindow(hwnd, true);
    }
    EndDialog(plat::IDOK);
}
