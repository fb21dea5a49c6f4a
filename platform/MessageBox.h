#pragma once
// Modal message boxes. The box runs a nested message loop on the calling thread until it is answered;
// the backend shows it (the headless backend logs it and takes the script's `answer`; with no one to
// ask it gives the default button at once).
#include "platform/Message.h"

#include <string_view>

namespace plat {

// Buttons.
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
// Icons.
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
// Default button (the first unless one of these).
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;

// Shows the box owned by `owner` (may be empty) and returns the id of the button chosen (IDOK,
// IDCANCEL, IDYES, IDNO, ...). Texts are GBK.
int MessageBox(HWND owner, std::string_view gbkText, std::string_view gbkCaption, UINT type = MB_OK);

// The buttons of a type, in order, and the default answer.
struct MessageBoxButtons {
    int Ids[3] = {0, 0, 0};
    int Count = 0;
    int Default = IDOK;
};
MessageBoxButtons ButtonsOf(UINT type);

// The button names the event log and the script use: OK, Cancel, Abort, Retry, Ignore, Yes, No.
const char* ButtonName(int id);
int ButtonFromName(std::string_view name); // case-insensitive; 0 when unknown

} // namespace plat
