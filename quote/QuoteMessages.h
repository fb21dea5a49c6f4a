#pragma once
// The user messages and timers of the quote-source connection, shared by the connection, its owner
// (the login dialog) and the main window.
#include "platform/Message.h"

#include <cstdint>

namespace quote {

// To the socket's owner: wParam one of the SocketEvent values below.
inline constexpr plat::UINT WMU_SOCKET_EVENT = plat::WM_USER + 100;  // 1124
inline constexpr plat::UINT WMU_SH_INDEX = plat::WM_USER + 101;      // 1125, to the main window
inline constexpr plat::UINT WMU_SZ_INDEX = plat::WM_USER + 102;      // 1126, to the main window
inline constexpr plat::UINT WMU_SESSION_CHECK = plat::WM_USER + 108; // 1132, to the login dialog
inline constexpr plat::UINT WMU_SIGNOFF_DONE = plat::WM_USER + 201;  // 1225, to the main window

// wParam of WMU_SOCKET_EVENT.
enum SocketEvent : plat::WPARAM {
    SocketReady = 0,         // connected, or ready for the next step of the login
    SocketLost = 1,          // connection lost or attempt failed
    SocketLoginAccepted = 2, //
    SocketLoginRefused = 3,  // lParam 1 when the server gave a reason
    SocketKicked = 4,        // disconnected by the server; lParam points to the socket's KickText
    SocketLoginAgain = 5,    // log in again on the current connection
};

// wParam of WMU_SESSION_CHECK.
inline constexpr plat::WPARAM SessionOverdue = 0;     // the web site answered "OverDue"
inline constexpr plat::WPARAM SessionCheckFailed = 1; // any other failed check

// Timers of the owner window.
inline constexpr plat::UINT ID_LOGIN_WAIT = 101;
inline constexpr plat::UINT ID_HEARTBEAT = 102;
inline constexpr std::uint32_t LoginWaitMs = 5'000;
inline constexpr std::uint32_t HeartbeatPeriodMs = 120'000;
// A logged-in connection without a heartbeat echo for this long is closed and made again.
inline constexpr std::uint32_t HeartbeatTimeoutMs = 300'000;

} // namespace quote
