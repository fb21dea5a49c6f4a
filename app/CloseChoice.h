#pragma once
// What closing the main window means, as the user chose it in the settings dialog or the close
// prompt: stored as ExitFlag (with ExitNotify 1 once chosen) in the Flags key and in CSettings.
// Both dialogs show it as the radio group 1055-1057.
#include "platform/Expected.h"
#include "platform/Message.h"

#include <cstdint>

class CSettings;

enum class CloseAction : std::int32_t {
    ToTray = 0,     // "最小化到系统托盘区，不退出系统"
    LogInAgain = 1, // "重新登录系统"
    Exit = 2,       // "直接退出系统"
};

// The radio buttons of the choice, in the order of the actions.
inline constexpr int IDC_CLOSE_TO_TRAY = 1055;
inline constexpr int IDC_CLOSE_LOGIN_AGAIN = 1056;
inline constexpr int IDC_CLOSE_EXIT = 1057;

// The stored choice. A value no version of the program writes counts as ToTray, which loses
// nothing.
CloseAction StoredCloseAction(const CSettings& settings);

// Writes ExitNotify 1 and ExitFlag into the Flags key and then into `settings`. The key is never
// created here: when it does not exist (no login has been saved yet) or cannot be written, nothing
// changes and the error says why.
plat::Status StoreCloseAction(CSettings& settings, CloseAction action);

// Checks the radio button of `action` in `dialog` (the others of the group clear).
bool ShowCloseAction(plat::HWND dialog, CloseAction action);
// The action whose radio button is checked; ToTray when none is.
CloseAction CheckedCloseAction(plat::HWND dialog);
