#pragma once
// The owner side of the quote-source connection: the login state, the connection's state machine
// (WMU_SOCKET_EVENT), the login wait and heartbeat timers, the reaction to the web session check and
// the guest login steps. The login dialog derives from it (together with its platform dialog) and
// implements the hooks below, which are what the user sees.
//
// Threads: everything here runs on the login thread, which owns the dialog's window and the socket's
// notifications. Other threads read the flags (atomic) and, while the user is at the login dialog and
// nothing changes them, the texts.
#include "platform/Message.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

class CSettings;

namespace quote {

class CMySocket;
class IIndexSink;

// ConnectionState values.
enum ConnectionStateValue : std::int32_t {
    StateConnected = 1,
    StateIdle = 2, // no attempt yet
    StateConnecting = 3,
    StateDisconnected = 4,
};

class CLoginOwner {
public:
    // The process's configuration and connection (GetSettings, GetSocket).
    CLoginOwner();
    CLoginOwner(CSettings& settings, CMySocket& socket);
    virtual ~CLoginOwner();
    CLoginOwner(const CLoginOwner&) = delete;
    CLoginOwner& operator=(const CLoginOwner&) = delete;

    // --- Login state -----------------------------------------------------------------------------
    std::string UserNameEdit;  // exchanged with the user name box
    std::string Password;      // exchanged with the password box; at most 39 bytes when sent
    std::string LoginUserName; // the name of the login in progress: UserNameEdit or the guest name
    std::string AccountName;   // from the accepted login reply
    std::atomic<std::int64_t> ServerTimeOffset{0}; // seconds, client clock minus server clock
    std::atomic<std::int32_t> ConnectionState{StateIdle};
    std::atomic<std::int32_t> LoggedIn{0};       // a login was accepted on the current connection
    std::atomic<std::int32_t> ConfigReceived{0}; // the configuration came or was given up; never cleared
    std::atomic<std::int32_t> GuestMode{0};      // the current login is anonymous
    std::int32_t SwitchUserPending = 0;          // the next login starts a new connection
    std::uint32_t ConnectCount = 0;              // incremented by every ConnectToServer
    // Process-wide: 1 until the first accepted login.
    static inline std::atomic<std::int32_t> FirstLogin{1};

    // --- The connection --------------------------------------------------------------------------
    // Once per process, when the dialog's window is first initialised: this window receives the
    // connection's notifications from now on.
    void BecomeSocketOwner();
    // WMU_SOCKET_EVENT.
    void OnSocketEvent(plat::WPARAM wParam, plat::LPARAM lParam);
    // Opens a new connection to CSettings' CurrentHost and CurrentPort, when idle or disconnected.
    void ConnectToServer();
    // WM_TIMER ID_LOGIN_WAIT and ID_HEARTBEAT.
    void OnLoginWaitTimer();
    void OnHeartbeatTimer();
    // ID_HEARTBEAT runs while the dialog's window exists.
    void StartHeartbeatTimer();
    void StopHeartbeatTimer();
    // WMU_SESSION_CHECK.
    void OnSessionCheck(plat::WPARAM wParam);

    // --- Guest login -----------------------------------------------------------------------------
    // Turns the login in progress into an anonymous one named after this machine ("~" id "~") and
    // refreshes the controls. False, after the message "匿名登录失败！", when the machine gives no id;
    // on true the dialog disables its inputs and logs in as usual.
    bool BeginGuestLogin();

    // --- Hooks: what the dialog does for the owner -----------------------------------------------
    // The dialog's window: the socket's owner and the owner of the timers.
    virtual plat::HWND OwnerWindow() const = 0;
    // true: hide the main window, show the dialog in front; false: hide the dialog, show the main
    // window maximised (only when it exists).
    virtual void ShowLoginWindow(bool on) = 0;
    virtual void EnableLoginInputs(bool on) = 0;
    virtual void SaveLoginSettings() = 0;
    virtual void StopTrayBlink() = 0;
    // The first accepted login: sets LoginDoneEvent, which ends start-up's wait.
    virtual void SignalLoginDone() = 0;
    // A later accepted login: the client panel's web session check.
    virtual void StartWebSessionCheck() = 0;
    // Copies the fields into the controls.
    virtual void RefreshControls() = 0;
    // A modal message box with the application's name as caption (a nested loop on this thread).
    virtual void ShowMessage(std::string_view gbkText) = 0;
    // The main window's index slots, or nullptr while there is no main window.
    virtual IIndexSink* MainWindowSink() = 0;

    // The id a guest login is named after: the first network adapter's hardware address as 12
    // hexadecimal digits, or the host name when that address is all zero; empty when there is none.
    // Tests give another machine.
    virtual std::string MachineGuestId() const;

    CSettings& Settings() const { return Config; }
    CMySocket& Socket() const { return Connection; }

private:
    void OnConnectionLost();
    void OnLoginAccepted();
    void ReturnToLoginDialog();
    void SendLoginOfUser();

    CSettings& Config;
    CMySocket& Connection;
};

} // namespace quote
