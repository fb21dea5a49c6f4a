#include "quote/MySocket.h"

#include "app/Settings.h"
#include "crypto/SystemCipher.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/Trace.h"
#include "platform/net/Internet.h"
#include "quote/Block.h"
#include "quote/LoginOwner.h"
#include "quote/Packets.h"
#include "quote/QuoteMessages.h"
#include "quote/ReceivedPacket.h"

#include <new>
#include <stdexcept>
#include <string>

namespace quote {
namespace {

// The notice call blocks the login thread, as the login waits for it; a web site that does not
// answer must not hold the dialog for long.
constexpr std::uint32_t NoticeTimeoutMs = 15'000;

// The notice address with the password in place of its "%s". The password is percent-encoded, so
// that "&", "#" or a space in it cannot cut the query short.
std::string NoticeAddress(std::string_view pattern, std::string_view password) {
    std::string address(pattern);
    const std::size_t slot = address.find("%s");
    if (slot != std::string::npos)
        address.replace(slot, 2, plat::PercentEncode(password));
    return address;
}

} // namespace

CMySocket::CMySocket(CSettings& settings)
    : Config(settings), RecvBuffer(new (std::nothrow) char[RecvBufferSize]) {
    if (!RecvBuffer)
        plat::Trace("CMySocket::CMySocket [为数据接收缓冲区分配内存失败]\n");
}

CMySocket::~CMySocket() {
    Close();
}

void CMySocket::AttachOwner(CLoginOwner& owner) {
    OwnerState = &owner;
    Owner = owner.OwnerWindow();
}

void CMySocket::DetachOwner(const CLoginOwner& owner) {
    if (OwnerState != &owner)
        return;
    OwnerState = nullptr;
    Owner = {};
}

bool CMySocket::Create() {
    RecvAccumulator.Clear();
    LoginAccepted = false;
    return CAsyncSocketEx::Create();
}

void CMySocket::PostToOwner(plat::WPARAM wParam, plat::LPARAM lParam) {
    if (Owner)
        plat::PostMessage(Owner, WMU_SOCKET_EVENT, wParam, lParam);
}

bool CMySocket::LoggedIn() const {
    return OwnerState != nullptr && OwnerState->LoggedIn.load() != 0;
}

bool CMySocket::SessionOpen() const {
    return LoginAccepted || LoggedIn();
}

// --- Notifications ------------------------------------------------------------------------------

void CMySocket::OnConnect(int error) {
    if (error != 0) {
        PostToOwner(SocketLost);
        return;
    }
    LastRecvTick = plat::GetTickCount();
    PostToOwner(SocketReady);
}

void CMySocket::OnClose(int error) {
    plat::Trace("CMySocket::OnClose, Err:" + std::to_string(error) + "\n");
    Close();
    PostToOwner(SocketLost);
}

void CMySocket::OnReceive(int error) {
    plat::Trace("CMySocket::OnReceive" + std::to_string(error));
    if (!RecvBuffer) {
        plat::Trace("Client Socket failed to Receive: " + std::to_string(plat::WSAENOBUFS) + "\n");
        Close();
        return;
    }
    const plat::SocketResult received = Receive(std::span<char>(RecvBuffer.get(), RecvBufferSize));
    plat::Trace("CMySocket::OnReceive complete");
    if (received.Count < 0) {
        if (received.Error == plat::WSAEWOULDBLOCK) {
            plat::Trace("Receive WSAEWOULDBLOCK\n");
            return;
        }
        // The owner is not told: while logged in, the heartbeat check finds the silence.
        plat::Trace("Client Socket failed to Receive: " + std::to_string(received.Error) + "\n");
        Close();
        return;
    }
    if (received.Count == 0)
        return; // the peer's close follows as OnClose
    plat::Trace("CMySocket::OnReceive complete1");
    RecvAccumulator.Append(std::string_view(RecvBuffer.get(), static_cast<std::size_t>(received.Count)));
    ProcessBuffer();
}

void CMySocket::ProcessBuffer() {
    const StreamState state = RecvAccumulator.ProcessBuffer([this](std::string_view block) {
        ProcessPacket(block, [this](std::string_view packet) { DispatchPacket(packet); });
    });
    if (state == StreamState::Corrupt) {
        // Nothing after a broken frame can be trusted: start a new connection.
        Close();
        PostToOwner(SocketLost);
    }
}

// --- Sending ------------------------------------------------------------------------------------

bool CMySocket::SendBuffer(std::string_view packet) {
    const plat::Expected<std::string> frame = PackFrame(packet);
    if (!frame) {
        plat::Trace("压缩出错！\n");
        return false;
    }
    const plat::SocketResult sent = Send(*frame);
    plat::Trace("SendBuffer Size:" + std::to_string(sent.Count));
    if (sent.Count >= 0 && static_cast<std::size_t>(sent.Count) < frame->size()) {
        plat::Trace("SendBuffer 只发出了部分帧，数据流已损坏，断开连接");
        Close();
        PostToOwner(SocketLost);
    }
    return true;
}

void CMySocket::SendLogin(std::string_view userName, std::string_view password) {
    try {
        const plat::Expected<plat::HttpResponse> notice =
            plat::HttpGet(NoticeAddress(Config.Pages().Notice, password), {.TimeoutMs = NoticeTimeoutMs});
        if (!notice)
            throw std::runtime_error(notice.GetError().Message);
        LoginRequest request;
        request.UserName = std::string(userName);
        request.PasswordText = Tessal::Security::Cryptography::EncryptString(std::string(password));
        request.ClientBuild = Config.ClientBuild();
        if (Config.ZbInfoFlag() != 0)
            request.ZbInfoText = Config.ZbInfoText();
        SendBuffer(BuildLoginRequest(request));
    } catch (const std::exception& error) {
        plat::Trace(std::string("SendLogin: ") + error.what());
        plat::Trace("repass失败");
        PostToOwner(SocketLoginAgain);
    } catch (...) {
        plat::Trace("repass失败");
        PostToOwner(SocketLoginAgain);
    }
}

bool CMySocket::RequestSettings() {
    plat::Trace("RequestSettings");
    return SendBuffer(BuildNodeRequest(std::string(ConfigNodeName) + "|" + std::string(ClientVersionText)));
}

bool CMySocket::SendGuestSignOff(std::string_view userName) {
    return SendBuffer(BuildGuestSignOff(userName));
}

bool CMySocket::SendPopupClosed(std::string_view first, std::string_view second) {
    return SendBuffer(BuildPopupClosed({std::string(first), std::string(second)}));
}

bool CMySocket::RequestIndexReport() {
    return SendBuffer(BuildNodeRequest(IndexReportNodeName));
}

void CMySocket::CheckHeartbeat() {
    if (!LoggedIn())
        return;
    // Unsigned 32-bit arithmetic keeps the difference right across the wrap of the tick count.
    const std::uint32_t silent = plat::GetTickCount() - LastRecvTick;
    if (silent >= HeartbeatTimeoutMs) {
        plat::Trace("心跳检查与行情源的连接已超时，将断开连接后再尝试重新连接...");
        Close();
        PostToOwner(SocketLost);
        return;
    }
    SendBuffer(BuildHeartbeat());
}

CMySocket& GetSocket() {
    // Never destroyed: the login thread is not stopped at exit and may still be using it.
    static CMySocket* const socket = new CMySocket(GetSettings());
    return *socket;
}

} // namespace quote
