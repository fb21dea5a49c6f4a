#pragma once
// The close prompt (dialog 342): asked when the user closes the main window and has not yet chosen
// for good what closing means. "不再提醒" keeps the choice, as the settings dialog would.
//
// Threads: a modal dialog of the main window, on the main thread.
#include "app/CloseChoice.h"
#include "platform/Dialog.h"

#include <optional>

class CSettings;

inline constexpr int IDD_CLOSE_PROMPT = 342;
inline constexpr int IDC_CLOSE_DONT_ASK = 1058;

class CClosePromptDlg : public plat::Dialog {
public:
    explicit CClosePromptDlg(CSettings& settings);

    // Exchanged with the controls; valid after "确定".
    CloseAction Choice = CloseAction::ToTray;
    bool DontAskAgain = false;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CSettings& Config;
};

// What closing the main window should do now: the stored choice once the user has made one
// (ExitNotify), otherwise the prompt's answer; nothing when the user cancelled the prompt.
std::optional<CloseAction> ChooseCloseAction(plat::HWND owner, CSettings& settings);
