// CMySocket's dispatch: what the client does with each packet the server sends.
#include "app/Settings.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/Trace.h"
#include "platform/system/Registry.h"
#include "quote/IndexSink.h"
#include "quote/LoginOwner.h"
#include "quote/MySocket.h"
#include "quote/NodeHandlers.h"
#include "quote/NodeNames.h"
#include "quote/Packets.h"
#include "quote/QuoteMessages.h"

#include <algorithm>
#include <string>

namespace quote {
namespace {

// An accepted login reply carries a session key of exactly this length.
constexpr std::size_t SessionKeyLength = 32;

} // namespace

void CMySocket::DispatchPacket(std::string_view packet) {
    const std::int32_t dataType = ReadPacketHeader(packet)->DataType;
    plat::Trace("datatype:" + std::to_string(dataType));
    switch (dataType) {
    case DataTypeHeartbeat:
        LastRecvTick = plat::GetTickCount();
        break;
    case DataTypeLogin:
        OnLoginReply(packet);
        break;
    case DataTypeDisconnect:
        if (SessionOpen())
            OnDisconnectNotice(packet);
        break;
    case DataTypeGuestSignOff:
        if (SessionOpen())
            OnGuestSignOffReply(packet);
        break;
    case DataTypeInvalidNode:
        if (SessionOpen())
            plat::Trace("收到无效节点：" + ReadPacketText(packet));
        break;
    case DataTypeNodeData:
        OnNodeData(packet);
        break;
    default:
        plat::Trace("未知数据类型");
        break;
    }
}

void CMySocket::OnLoginReply(std::string_view packet) {
    plat::Trace("收到登陆信息");
    const std::optional<LoginReply> reply = ParseLoginReply(packet);
    if (!reply || OwnerState == nullptr) {
        plat::Trace("登录回复不完整或无人接收，已丢弃");
        return;
    }
    if (reply->Result != 0 && reply->Text.size() == SessionKeyLength) {
        OwnerState->AccountName = reply->AccountName;
        Config.SessionKey = reply->Text;
        LoginAccepted = true;
        PostToOwner(SocketLoginAccepted);
        plat::Trace("登陆成功");
        return;
    }
    const bool reasonGiven = reply->Result == 0;
    LoginAccepted = false;
    PostToOwner(SocketLoginRefused, reasonGiven ? 1 : 0);
    plat::Trace("登陆失败");
    // Modal on this thread: the refusal posted above may be handled while the message is shown, and
    // the socket is closed once the user has dismissed it. The client closing it means no reconnect.
    CLoginOwner& owner = *OwnerState;
    owner.ShowMessage(reasonGiven ? "登录失败！" + reply->Text : std::string("登录失败！请重试。"));
    owner.GuestMode = 0;
    Close();
}

void CMySocket::OnDisconnectNotice(std::string_view packet) {
    plat::Trace("被断开");
    const std::string text = ReadPacketText(packet);
    const std::size_t length = std::min(text.size(), KickText.size() - 1);
    std::fill(KickText.begin(), KickText.end(), '\0');
    std::copy_n(text.begin(), length, KickText.begin());
    Close();
    PostToOwner(SocketKicked, reinterpret_cast<plat::LPARAM>(KickText.data()));
}

void CMySocket::OnGuestSignOffReply(std::string_view packet) {
    const std::optional<GuestSignOffReply> reply = ParseGuestSignOffReply(packet);
    if (!reply) {
        plat::Trace("匿名注销回复不完整，已丢弃");
        return;
    }
    if (reply->Flag != 0) {
        // The guest account has become a registered one: the next start offers its name.
        OwnerState->GuestMode = 0;
        OwnerState->RefreshControls();
        if (auto flags = plat::RegistryKey::Create(FlagsKey)) {
            const plat::Status guest = flags->SetDword("Guest", 0);
            const plat::Status name = flags->SetString("RegName", reply->UserName);
            if (!guest || !name)
                plat::Trace("匿名注销：无法写入注册表");
        }
    }
    if (ExitPending.load() != 0) {
        IIndexSink* mainWindow = OwnerState->MainWindowSink();
        if (mainWindow != nullptr)
            plat::PostMessage(mainWindow->IndexWindow(), WMU_SIGNOFF_DONE, 0, 0);
    }
}

void CMySocket::OnNodeData(std::string_view packet) {
    const std::optional<NodeData> node = ParseNodeData(packet);
    if (!node) {
        plat::Trace("节点数据包太短，已丢弃");
        return;
    }
    const NodeKind kind = NodeKindOf(node->NodeName);
    if (node->NodeName.find("XmlErr") != std::string::npos) {
        // The server has no configuration for this client: log in without it.
        if (OwnerState != nullptr)
            OwnerState->ConfigReceived = 1;
        PostToOwner(SocketReady);
    } else if (!SessionOpen() && kind != NodeKind::Config) {
        plat::Trace("未登录就收数据了");
        return;
    }
    plat::Trace("NODEDATA:" + std::to_string(static_cast<int>(kind)));
    switch (kind) {
    case NodeKind::None:
        break;
    case NodeKind::CodeList:
        HandleCodeList(node->NodeName, node->Payload);
        break;
    case NodeKind::Report:
        HandleReport(node->NodeName, node->Payload,
                     OwnerState != nullptr ? OwnerState->MainWindowSink() : nullptr);
        break;
    case NodeKind::QuoteStream:
        HandleQuoteStream(node->NodeName, node->Payload);
        break;
    case NodeKind::Message:
        HandleMessages(node->Payload);
        break;
    case NodeKind::Config: {
        const std::string text(node->Payload);
        plat::Trace(text);
        // Whatever became of the text, the login goes on: the owner sends it on (0, 0).
        if (!Config.ApplyReceivedConfig(text))
            plat::Trace("收到的配置未保存");
        if (OwnerState != nullptr)
            OwnerState->ConfigReceived = 1;
        PostToOwner(SocketReady);
        break;
    }
    }
}

} // namespace quote
