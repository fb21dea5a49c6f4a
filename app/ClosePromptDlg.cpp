/*
 * A modal prompt shows the stored close choice. On OK it reads back the checked radio button and
 * the "don't ask" box, and stores the choice only when that box is checked.
 */
#include "app/ClosePromptDlg.h"

#include "app/Settings.h"
#include "app/ShellText.h"
#include "platform/Controls.h"

CClosePromptDlg::CClosePromptDlg(CSettings& settings)
    : Dialog(IDD_CLOSE_PROMPT, "CClosePromptDlg"), Config(settings) {}

bool CClosePromptDlg::OnInitDialog() {
    // ShowCloseAction fails when the template lacks the radio button, so the dialog is torn down
    // at once.
    if (!ShowCloseAction(GetSafeHwnd(), StoredCloseAction(Config))) {
        DestroyWindow(); // a template without the dialog's controls
        return false;
    }
    return true;
}

void CClosePromptDlg::OnOK() {
    const plat::HWND hwnd = GetSafeHwnd();
    Choice = CheckedCloseAction(hwnd);
    DontAskAgain = plat::IsDlgButtonChecked(hwnd, IDC_CLOSE_DONT_ASK) == plat::BST_CHECKED;
    if (DontAskAgain) {
        // A failed store is only traced; the choice still applies to this close.
        if (plat::Status stored = StoreCloseAction(Config, Choice); !stored)
            TraceError("保存关闭选项失败: ", stored.GetError());
    }
    EndDialog(plat::IDOK);
}

std::optional<CloseAction> ChooseCloseAction(plat::HWND owner, CSettings& settings) {
    if (settings.ExitNotify != 0)
        return StoredCloseAction(settings);
    CClosePromptDlg prompt(settings);
    if (prompt.DoModal(owner) != plat::IDOK)
        return std::nullopt;
    return prompt.Choice;
}
