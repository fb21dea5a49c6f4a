/*
 * Maps the close choice between the integer ExitFlag, the Flags registry key and the dialogs'
 * radio group, whose button ids follow the enum's order.
 */
#include "app/CloseChoice.h"

#include "app/Settings.h"
#include "platform/Controls.h"
#include "platform/system/Registry.h"

namespace {

constexpr int RadioOf(CloseAction action) {
    // For example, LogInAgain (1) gives 1055 + 1 = 1056, the IDC_CLOSE_LOGIN_AGAIN button.
    return IDC_CLOSE_TO_TRAY + static_cast<int>(action);
}

} // namespace

CloseAction StoredCloseAction(const CSettings& settings) {
    // The stored value is compared as an integer, so values outside the enum, such as 7 or -1,
    // fall to ToTray.
    switch (settings.ExitFlag) {
    case static_cast<std::int32_t>(CloseAction::LogInAgain):
        return CloseAction::LogInAgain;
    case static_cast<std::int32_t>(CloseAction::Exit):
        return CloseAction::Exit;
    default:
        return CloseAction::ToTray;
    }
}

plat::Status StoreCloseAction(CSettings& settings, CloseAction action) {
    auto key = plat::RegistryKey::Open(FlagsKey);
    if (!key)
        return key.GetError();
    // The choice first: should the second write fail, the user is only asked again.
    const auto flag = static_cast<std::int32_t>(action);
    if (plat::Status written = key->SetDword("ExitFlag", static_cast<std::uint32_t>(flag)); !written)
        return written;
    if (plat::Status written = key->SetDword("ExitNotify", 1); !written)
        return written;
    // The in-memory settings change only after both registry writes have succeeded.
    settings.ExitNotify = 1;
    settings.ExitFlag = flag;
    return plat::Ok{};
}

bool ShowCloseAction(plat::HWND dialog, CloseAction action) {
    return plat::CheckDlgButton(dialog, RadioOf(action), plat::BST_CHECKED);
}

CloseAction CheckedCloseAction(plat::HWND dialog) {
    // ToTray is not tested, because it is also the answer when no button of the group is checked.
    for (CloseAction action : {CloseAction::LogInAgain, CloseAction::Exit}) {
        if (plat::IsDlgButtonChecked(dialog, RadioOf(action)) == plat::BST_CHECKED)
            return action;
    }
    return CloseAction::ToTray;
}
