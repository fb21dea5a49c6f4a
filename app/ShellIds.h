#pragma once
// The application shell's resource, control, command, message and timer ids.
#include "platform/Message.h"

#include <cstdint>

// Resources.
inline constexpr int IDR_MAINFRAME = 128; // main window frame: icon, title string
inline constexpr int IDD_LOGIN = 353;     // login dialog
inline constexpr int IDR_TRAY = 341;      // tray icon (normal), its menu and its tip string
inline constexpr int IDR_TRAY2 = 359;     // tray icon (blink)
inline constexpr int IDB_LOGIN_BG = 355;  // login background when LoginBGV3.bmp cannot be loaded
inline constexpr int IDB_LOGIN = 356;     // login button
inline constexpr int IDB_GUEST = 357;     // guest login button
inline constexpr int IDB_LOGIN_OFF = 358; // login button while disabled
inline constexpr int IDS_OLE_INIT_FAILED = 100;
inline constexpr int IDS_SOCKETS_INIT_FAILED = 104;

// Controls of the login dialog.
inline constexpr int IDC_USERNAME = 1000;
inline constexpr int IDC_PASSWORD = 1001;
inline constexpr int IDC_LOGIN = 1003;
inline constexpr int IDC_GETPWD = 1018;
inline constexpr int IDC_REMEMBER = 1019;
inline constexpr int IDC_RUN_AT_STARTUP = 1020;
inline constexpr int IDC_REGISTER = 1021;
inline constexpr int IDC_ZEROZIVO = 1023;
inline constexpr int IDC_PROXY = 1024;
inline constexpr int IDC_CLOSE = 1058;
inline constexpr int IDC_LOGIN_ENTER = 1059;
inline constexpr int IDC_GUEST = 1060;
inline constexpr int IDC_HOME = 1061;

// Menu commands.
inline constexpr int ID_SWITCH_USER = 32772; // main window
inline constexpr int ID_TRAY_EXIT = 32806;
inline constexpr int ID_TRAY_OPEN = 32807;
inline constexpr int ID_TRAY_SWITCH = 32814;

// User messages of the shell (the connection's own are in quote/QuoteMessages.h).
inline constexpr plat::UINT WMU_SWITCH_USER = plat::WM_USER + 109;      // 1133, sent to the login dialog
inline constexpr plat::UINT WMU_TRAY_NOTIFY = plat::WM_USER + 200;      // 1224, tray icon callback
inline constexpr plat::UINT WMU_TRAY_START_BLANK = plat::WM_USER + 202; // 1226, start blinking
inline constexpr plat::UINT WMU_TRAY_STOP_BLANK = plat::WM_USER + 203;  // 1227, stop blinking
// Sent by the main window to the login dialog when it is shown: hide the dialog, forget a pending
// switch of user. A private number, so that only the dialog's own thread touches its fields.
inline constexpr plat::UINT WMU_MAINFRAME_SHOWN = 0x8000 + 1;

// Timers of the login dialog (101 and 102 belong to the connection).
inline constexpr plat::UINT ID_BLANK_TRAY = 103;
inline constexpr std::uint32_t BlankTrayMs = 400;

// Style of the main frame: overlapped window with caption, system menu, sizing border, minimise and
// maximise boxes, title from the resource.
inline constexpr std::uint32_t MainFrameStyle = 0xCF8000;
