#include "quote/LoginOwner.h"

#include "app/Settings.h"
#include "app/ShellText.h"
#include "platform/MessageLoop.h"
#include "platform/Timer.h"
#include "platform/Trace.h"
#include "quote/GuestId.h"
#include "quote/MySocket.h"
#include "quote/QuoteMessages.h"

#include <string>

namespace quote {
CLoginOwner::CLoginOwner() : CLoginOwner(GetSettings(), GetSocket()) {}

CLoginOwner::CLoginOwner(CSettings& settings, CMySocket& socket) : Config(settings), Connection(socket) {}

CLoginOwner::~CLoginOwner() {
    Connection.DetachOwner(*this);
}

void CLoginOwner::BecomeSocketOwner() {
    Connection.AttachOwner(*this);
}

void CLoginOwner::OnSocketEvent(plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (wParam) {
    case SocketReady:
        ConnectionState = StateConnected;
        if (LoggedIn != 0)
            return;
        if (ConfigReceived == 0)
            Connection.RequestSettings();
        else
            SendLoginOfUser();
        plat::SetTimer(OwnerWindow(), ID_LOGIN_WAIT, LoginWaitMs);
        break;
    case SocketLost:
        OnConnectionLost();
        break;
    case SocketLoginAccepted:
        OnLoginAccepted();
        break;
    case SocketLoginRefused:
        ReturnToLoginDialog();
        // The lists are read again for the next attempt; a file that cannot be read was reported by Load.
        Config.Load();
        break;
    case SocketKicked:
        ReturnToLoginDialog();
        if (lParam != 0)
            ShowMessage("与服务器的连接已断开，" + std::string(reinterpret_cast<const char*>(lParam)));
        break;
    case SocketLoginAgain:
        plat::KillTimer(OwnerWindow(), ID_LOGIN_WAIT);
        if (Config.SelectWebDomain()) {
            SendLoginOfUser();
            return;
        }
        Connection.Close();
        ReturnToLoginDialog();
        ShowMessage("连接到Web服务器失败!");
        break;
    default:
        break;
    }
}

void CLoginOwner::OnConnectionLost() {
    switch (ConnectionState.load()) {
    case StateConnected: // a working connection was lost: the same server again
        ConnectionState = StateDisconnected;
        ConnectToServer();
        break;
    case StateConnecting: // an attempt failed: the next server
        ConnectionState = StateDisconnected;
        LoggedIn = 0;
        if (Config.SelectServer()) {
            ConnectToServer();
            return;
        }
        // Shown whatever FirstLogin says: a remembered login starts with the dialog hidden, and the
        // user must get it back to try again (before the first login it only shows the dialog).
        ShowLoginWindow(true);
        EnableLoginInputs(true);
        ShowMessage("与服务器连接失败!");
        break;
    default:
        break;
    }
}

void CLoginOwner::OnLoginAccepted() {
    plat::KillTimer(OwnerWindow(), ID_LOGIN_WAIT);
    LoggedIn = 1;
    SaveLoginSettings();
    // A configuration received before this login takes effect now; Load reports a file it cannot read.
    Config.Load();
    if (FirstLogin.exchange(0) == 1) {
        SignalLoginDone();
        return;
    }
    ShowLoginWindow(false);
    StartWebSessionCheck();
}

// Refused, kicked, or the web side failed: back to the dialog, disconnected.
void CLoginOwner::ReturnToLoginDialog() {
    plat::KillTimer(OwnerWindow(), ID_LOGIN_WAIT);
    LoggedIn = 0;
    ConnectionState = StateDisconnected;
    ShowLoginWindow(true);
    EnableLoginInputs(true);
}

void CLoginOwner::SendLoginOfUser() {
    Connection.SendLogin(TrimWhiteSpace(LoginUserName), Password);
}

void CLoginOwner::ConnectToServer() {
    StopTrayBlink();
    plat::Trace(Config.CurrentHost() + ":" + std::to_string(Config.CurrentPort()));
    plat::Trace(Config.WebDomain());
    ++ConnectCount;
    const std::int32_t state = ConnectionState;
    if (state != StateIdle && state != StateDisconnected)
        return;
    ConnectionState = StateConnecting;
    LoggedIn = 0;
    Connection.Close();
    // An attempt that fails at once is reported like one that fails later, so that the next server
    // is tried.
    if (!Connection.Create() || !Connection.Connect(Config.CurrentHost(), Config.CurrentPort()))
        plat::PostMessage(OwnerWindow(), WMU_SOCKET_EVENT, SocketLost, 0);
}

void CLoginOwner::OnLoginWaitTimer() {
    plat::KillTimer(OwnerWindow(), ID_LOGIN_WAIT);
    if (ConfigReceived != 0) {
        // The login reply did not come: a new connection to the same server logs in again.
        Connection.Close();
        plat::PostMessage(OwnerWindow(), WMU_SOCKET_EVENT, SocketLost, 0);
        return;
    }
    // The configuration did not come: log in without it.
    ConfigReceived = 1;
    plat::PostMessage(OwnerWindow(), WMU_SOCKET_EVENT, SocketReady, 0);
}

void CLoginOwner::OnHeartbeatTimer() {
    Connection.CheckHeartbeat();
}

void CLoginOwner::StartHeartbeatTimer() {
    plat::SetTimer(OwnerWindow(), ID_HEARTBEAT, HeartbeatPeriodMs);
}

void CLoginOwner::StopHeartbeatTimer() {
    plat::KillTimer(OwnerWindow(), ID_HEARTBEAT);
}

void CLoginOwner::OnSessionCheck(plat::WPARAM wParam) {
    if (wParam == SessionOverdue) {
        plat::PostMessage(OwnerWindow(), WMU_SOCKET_EVENT, SocketLoginAgain, 0);
        return;
    }
    Connection.Close();
    ReturnToLoginDialog();
    ShowMessage("登录失败！用户验证失败。");
}

bool CLoginOwner::BeginGuestLogin() {
    const std::string id = MachineGuestId();
    if (id.empty()) {
        ShowMessage("匿名登录失败！");
        return false;
    }
    GuestMode = 1;
    UserNameEdit = "匿名";
    Password.clear();
    RefreshControls();
    LoginUserName = GuestUserName(id);
    return true;
}

std::string CLoginOwner::MachineGuestId() const {
    return GuestIdOf(plat::FirstHardwareAddress(), plat::HostName());
}

} // namespace quote
