#pragma once
// CMySocket: the one connection of the process to a quote-source server. It connects, receives and
// cuts frames, dispatches every packet, sends what the login exchange and the other windows need, and
// tells its owner (the login dialog, a CLoginOwner) what happened with WMU_SOCKET_EVENT.
//
// Threads: Create, Connect, the notifications, ProcessBuffer, DispatchPacket and the owner's handlers
// run on the login thread, which created the socket. Any thread may call SendBuffer and the senders
// built on it, and Close. Owner is set once, on the login thread, before any other thread sends.
#include "platform/Message.h"
#include "quote/AsyncSocketEx.h"
#include "quote/FrameReader.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

class CSettings;

namespace quote {

class CLoginOwner;

inline constexpr std::size_t RecvBufferSize = 51'200;
inline constexpr std::size_t KickTextSize = 50;
// Node names the client asks for.
inline constexpr std::string_view ConfigNodeName = "Root\\System\\Config.xml";
inline constexpr std::string_view IndexReportNodeName = "Root\\SH\\HQ\\000001.RPT";

class CMySocket : public CAsyncSocketEx {
public:
    explicit CMySocket(CSettings& settings);
    ~CMySocket() override;

    // Set by the main window when it exits while a guest sign-off reply is awaited.
    std::atomic<std::int32_t> ExitPending{0};
    // The window that receives WMU_SOCKET_EVENT: the login dialog, set by AttachOwner.
    plat::HWND Owner;
    // The last disconnect text from the server, NUL-terminated; WMU_SOCKET_EVENT (4) points to it.
    std::array<char, KickTextSize> KickText{};
    // Tick count of the last successful connect or heartbeat echo.
    std::uint32_t LastRecvTick = 0;

    // The owner's window becomes Owner; its login state is what dispatch reads and writes. Login thread.
    void AttachOwner(CLoginOwner& owner);
    // Forgets an owner that is going away.
    void DetachOwner(const CLoginOwner& owner);

    // Clears what was received on the previous connection, then makes the socket.
    bool Create() override;

    // Packs, frames and sends one packet in one platform call. True when packing succeeded, whatever
    // the send did. A frame that goes out only in part has broken the stream: the socket is closed
    // and the owner told (1, 0), so that a new connection is made. Any thread.
    bool SendBuffer(std::string_view packet);

    // The login exchange. SendLogin first calls the web site's notice address, then sends the login
    // packet; a failed call is reported as WMU_SOCKET_EVENT (5, 0). Login thread.
    void SendLogin(std::string_view userName, std::string_view password);
    bool RequestSettings();
    bool SendGuestSignOff(std::string_view userName);
    bool SendPopupClosed(std::string_view first, std::string_view second);
    bool RequestIndexReport();

    // ID_HEARTBEAT: while logged in, closes a connection silent for 300 s or more (and tells the
    // owner (1, 0)), otherwise sends a heartbeat. Login thread.
    void CheckHeartbeat();

    // Acts on one received packet (at least 12 bytes, PacketLength equal to its length).
    virtual void DispatchPacket(std::string_view packet);

protected:
    void OnClose(int error) override;
    void OnConnect(int error) override;
    void OnReceive(int error) override;

private:
    void ProcessBuffer();
    void PostToOwner(plat::WPARAM wParam, plat::LPARAM lParam = 0);
    bool LoggedIn() const;
    // Logged in, or an accepted login reply on this connection that the owner has not handled yet:
    // what the server sends right behind its reply must not be dropped as arriving before login.
    bool SessionOpen() const;
    void OnLoginReply(std::string_view packet);
    void OnDisconnectNotice(std::string_view packet);
    void OnGuestSignOffReply(std::string_view packet);
    void OnNodeData(std::string_view packet);

    CSettings& Config;
    CLoginOwner* OwnerState = nullptr; // login thread only
    bool LoginAccepted = false;        // login thread only; an accepted reply on this connection
    std::unique_ptr<char[]> RecvBuffer;
    CFrameReader RecvAccumulator;
};

// The process's connection, created on first use.
CMySocket& GetSocket();

} // namespace quote
