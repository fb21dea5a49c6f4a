#pragma once
// The message model: window handles, message numbers and their parameters, shaped like the Windows
// model the system was designed on, so product code reads as its design does.
#include <compare>
#include <cstdint>

namespace plat {

using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ThreadId = std::uint32_t; // small numbers, never reused in a process; 0 is no thread

// A window handle: a small number that stays a harmless value after its window is gone (messages
// to it are dropped, queries fail). Numbers are never reused within a process.
struct HWND {
    std::uint32_t Value = 0;

    explicit operator bool() const { return Value != 0; }
    friend bool operator==(HWND, HWND) = default;
    friend auto operator<=>(HWND, HWND) = default;

    // For messages that carry a window in a parameter.
    LPARAM ToParam() const { return static_cast<LPARAM>(Value); }
    static HWND FromParam(std::intptr_t p) { return HWND{static_cast<std::uint32_t>(p)}; }
};

// One queued message.
struct Msg {
    HWND Hwnd; // empty for a thread message
    UINT Message = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
};

constexpr WPARAM MakeWParam(unsigned low, unsigned high) {
    return static_cast<WPARAM>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
constexpr unsigned LoWord(std::uintptr_t v) {
    return static_cast<unsigned>(v & 0xFFFFu);
}
constexpr unsigned HiWord(std::uintptr_t v) {
    return static_cast<unsigned>((v >> 16) & 0xFFFFu);
}

// Messages. The numbers are those of the system's design (its user messages count from WM_USER).
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005; // wParam SIZE_*, lParam MakeLParam(width, height)
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A; // wParam 1 enabled, 0 disabled
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;          // wParam: exit code
inline constexpr UINT WM_SHOWWINDOW = 0x0018;    // wParam 1 shown, 0 hidden
inline constexpr UINT WM_NOTIFY = 0x004E;        // wParam control id, lParam const NotifyHeader*
inline constexpr UINT WM_INITDIALOG = 0x0110;    // lParam: the value given to Dialog::Create/DoModal
inline constexpr UINT WM_COMMAND = 0x0111;       // wParam MakeWParam(id, code), lParam control handle
inline constexpr UINT WM_SYSCOMMAND = 0x0112;    // wParam SC_*
inline constexpr UINT WM_TIMER = 0x0113;         // wParam timer id
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;   // 513
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203; // 515
inline constexpr UINT WM_RBUTTONUP = 0x0205;     // 517
inline constexpr UINT WM_USER = 0x0400;          // 1024

// WM_SIZE kinds.
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_SYSCOMMAND commands.
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_RESTORE = 0xF120;

// Notification codes in the high word of WM_COMMAND's wParam.
inline constexpr unsigned BN_CLICKED = 0;  // buttons, check boxes, radio buttons, menu commands
inline constexpr unsigned STN_CLICKED = 0; // statics that notify clicks (pictures, links)
inline constexpr unsigned EN_SETFOCUS = 0x0100;
inline constexpr unsigned EN_KILLFOCUS = 0x0200;
inline constexpr unsigned EN_CHANGE = 0x0300;

// Standard command and dialog result ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

constexpr LPARAM MakeLParam(int low, int high) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(low) & 0xFFFFu) |
                               ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16));
}

// The header of every WM_NOTIFY; the notification's own data follow it in a larger struct.
struct NotifyHeader {
    HWND From;
    UINT IdFrom = 0;
    UINT Code = 0;
};

} // namespace plat
