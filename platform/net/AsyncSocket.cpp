/*
 * Implements AsyncSocket over a non-blocking IPv4 descriptor kept in a shared SocketConnection,
 * which the notifier thread reaches through a weak registry entry. For a dotted address, Connect
 * starts the connect at once. For a host name, it sets the Lookup phase and hands the connection
 * to a detached worker, which resolves the name and then connects under the same Mutex. Receive
 * and Send each make one system call under that Mutex, and Receive re-arms the one-shot readable
 * watch. Close marks the connection closed under its Mutex, so queued notifications and a late
 * worker find it closed.
 */
#include "platform/net/AsyncSocket.h"

#include "platform/ThreadQueue.h"
#include "platform/net/SocketNotifier.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace plat {
namespace {

using detail::SocketConnection;
using detail::SocketNotification;
using detail::SocketNotifier;
using detail::SocketPhase;

Error SocketError(std::string_view what, int code) {
    return Error{std::string(what) + " (socket error " + std::to_string(code) + ")"};
}

// Starts the connect; the caller holds the connection's Mutex. 0, or the error of a failure at once.
int StartConnect(const std::shared_ptr<SocketConnection>& connection, const sockaddr_in& address) {
    // A non-blocking connect can finish at once. Connect is then announced straight away, and the
    // socket is armed for data and hang-up without passing through Connecting.
    if (connect(connection->Fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        connection->Phase = SocketPhase::Connected;
        detail::PostNotification(connection, SocketNotification::Connect, 0);
        // Connect has already been posted, so a failed arm is reported as a close and 0 is still
        // returned.
        if (const int armError = SocketNotifier::Instance().Arm(*connection, EPOLLIN | EPOLLRDHUP))
            detail::PostNotification(connection, SocketNotification::Close, SocketErrorFromErrno(armError));
        return 0;
    }
    // Any errno but EINPROGRESS fails at once. Phase becomes Failed, so a later Connect is refused
    // with WSAEALREADY.
    if (errno != EINPROGRESS) {
        connection->Phase = SocketPhase::Failed;
        return SocketErrorFromErrno(errno);
    }
    connection->Phase = SocketPhase::Connecting;
    // EPOLLOUT fires once the connect completes or fails. Handle then reads SO_ERROR to tell
    // which.
    if (const int armError = SocketNotifier::Instance().Arm(*connection, EPOLLOUT)) {
        connection->Phase = SocketPhase::Failed;
        return SocketErrorFromErrno(armError);
    }
    return 0;
}

// The first IPv4 address of a host, looked up on the calling (worker) thread; 0 or the error.
int LookUp(const std::string& host, sockaddr_in& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (result != 0 || found == nullptr)
        return result == EAI_AGAIN ? WSATRY_AGAIN : WSAHOST_NOT_FOUND;
    // Only sin_addr is overwritten, so the family and the port set by Connect stay in place.
    address.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return 0;
}

// Runs on a detached thread with its own copies. The shared_ptr keeps the connection alive even if
// the AsyncSocket is closed and destroyed meanwhile.
void LookUpAndConnect(std::shared_ptr<SocketConnection> connection, std::string host, sockaddr_in address) {
    const int lookupError = LookUp(host, address);
    std::lock_guard lock(connection->Mutex);
    if (!connection->Open())
        return; // closed meanwhile: the lookup is abandoned
    // A lookup error and an immediate connect error both end as one Connect notification, unlike
    // the dotted path, which returns the error.
    const int error = lookupError != 0 ? lookupError : StartConnect(connection, address);
    if (error != 0) {
        connection->Phase = SocketPhase::Failed;
        detail::PostNotification(connection, SocketNotification::Connect, error);
    }
}

} // namespace

AsyncSocket::AsyncSocket(SocketEvents& events) : Events(events) {}

AsyncSocket::~AsyncSocket() {
    Close();
}

Status AsyncSocket::Create() {
    std::lock_guard lock(Mutex);
    if (Current)
        return SocketError("the object holds a socket already", WSAEINVAL);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return SocketError("socket", SocketErrorFromErrno(errno));
    SocketNotifier& notifier = SocketNotifier::Instance();
    // Owner is the calling thread's queue id, where every notification is posted. Current holds
    // the strong reference; the notifier's map keeps only a weak one.
    Current = std::make_shared<SocketConnection>(fd, notifier.NewKey(), detail::CurrentQueue()->Id, Events);
    notifier.Register(Current);
    return Ok{};
}

Status AsyncSocket::Connect(std::string_view host, int port) {
    const std::shared_ptr<SocketConnection> connection = CurrentConnection();
    if (!connection)
        return SocketError("connect without a socket", WSAENOTSOCK);
    // The check comes before the cast to uint16_t, so 70000 is refused rather than wrapped to
    // 4464.
    if (port < 0 || port > 65535)
        return SocketError("port " + std::to_string(port) + " is out of range", WSAEINVAL);
    if (host.empty())
        return SocketError("connect to an empty host name", WSAHOST_NOT_FOUND);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const std::string hostText(host);

    // The phase check and StartConnect share one lock, so two concurrent Connect calls cannot both
    // see Idle.
    std::lock_guard lock(connection->Mutex);
    if (!connection->Open())
        return SocketError("connect on a closed socket", WSAENOTSOCK);
    if (connection->Phase != SocketPhase::Idle)
        return SocketError("connect on a socket that has tried already", WSAEALREADY);
    if (inet_pton(AF_INET, hostText.c_str(), &address.sin_addr) == 1) {
        if (const int error = StartConnect(connection, address))
            return SocketError("connect to " + hostText + ":" + std::to_string(port), error);
        return Ok{};
    }
    connection->Phase = SocketPhase::Lookup;
    std::thread(LookUpAndConnect, connection, hostText, address).detach();
    return Ok{};
}

SocketResult AsyncSocket::Receive(std::span<char> buffer) {
    const std::shared_ptr<SocketConnection> connection = CurrentConnection();
    if (!connection)
        return {-1, WSAENOTSOCK};
    std::lock_guard lock(connection->Mutex);
    if (!connection->Open())
        return {-1, WSAENOTSOCK};
    const ssize_t received = recv(connection->Fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    // errno is captured before Arm, whose epoll_ctl could overwrite it.
    const int error = received < 0 ? SocketErrorFromErrno(errno) : 0;
    if (connection->Phase == SocketPhase::Connected) {
        // A receive re-enables the readable notification, as the system's sockets do.
        if (const int armError = SocketNotifier::Instance().Arm(*connection, EPOLLIN | EPOLLRDHUP))
            detail::PostNotification(connection, SocketNotification::Close, SocketErrorFromErrno(armError));
    }
    if (received < 0)
        return {-1, error};
    return {received, 0};
}

SocketResult AsyncSocket::Send(std::span<const char> bytes) {
    const std::shared_ptr<SocketConnection> connection = CurrentConnection();
    if (!connection)
        return {-1, WSAENOTSOCK};
    std::lock_guard lock(connection->Mutex);
    if (!connection->Open())
        return {-1, WSAENOTSOCK};
    const ssize_t sent = send(connection->Fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0)
        return {-1, SocketErrorFromErrno(errno)};
    return {sent, 0};
}

void AsyncSocket::Close() {
    std::shared_ptr<SocketConnection> connection;
    {
        std::lock_guard lock(Mutex);
        // The connection's Mutex is taken only after the object's Mutex is released, so the two
        // are never held together.
        connection = std::move(Current);
        Current.reset();
    }
    if (!connection)
        return;
    {
        std::lock_guard lock(connection->Mutex);
        // The descriptor leaves the epoll set before it is closed, so its number, once reused, is
        // not reported as this socket.
        SocketNotifier::Instance().Forget(*connection);
        close(connection->Fd);
        connection->Fd = -1;
        // A Fd of -1 makes Open false, which Deliver, Handle and LookUpAndConnect check. Queued
        // notifications are dropped, and a late worker abandons its connect.
        connection->Events = nullptr;
    }
    SocketNotifier::Instance().Unregister(connection->Key);
}

// A copy is returned, so the caller's connection stays alive after the lock is released, even if
// Close runs meanwhile.
std::shared_ptr<SocketConnection> AsyncSocket::CurrentConnection() const {
    std::lock_guard lock(Mutex);
    return Current;
}

bool AsyncSocket::IsCreated() const {
    std::lock_guard lock(Mutex);
    return Current != nullptr;
}

} // namespace plat
