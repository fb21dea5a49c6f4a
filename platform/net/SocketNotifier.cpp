/*
 * Runs the process-wide epoll thread that turns socket readiness into notifications posted on each
 * socket's owner queue. Sockets are found by Key through a map of weak references, so a closed or
 * destroyed connection is skipped. Every watch is one-shot: Handle either posts a notification and
 * leaves re-arming to Receive, or re-arms at once when nothing is worth telling. Deliver runs on
 * the owner thread and rechecks Open under the connection's Mutex, which drops anything queued
 * before Close.
 */
#include "platform/net/SocketNotifier.h"

#include "platform/ThreadQueue.h"
#include "platform/Trace.h"

#include <cerrno>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat::detail {
namespace {

// Events is read under the Mutex but called after it is released, so a callback may call Send,
// Receive or Close, which take that same non-recursive Mutex.
void Deliver(const std::shared_ptr<SocketConnection>& connection, SocketNotification what, int error) {
    SocketEvents* events = nullptr;
    {
        std::lock_guard lock(connection->Mutex);
        if (!connection->Open())
            return; // closed after the notification was queued
        events = connection->Events;
    }
    switch (what) {
    case SocketNotification::Connect:
        events->OnSocketConnect(error);
        break;
    case SocketNotification::Receive:
        events->OnSocketReceive(error);
        break;
    case SocketNotification::Close:
        events->OnSocketClose(error);
        break;
    }
}

// Errors that mean the connection is gone rather than a receive gone wrong.
bool PeerGone(int error) {
    return error == ECONNRESET || error == ECONNABORTED || error == ETIMEDOUT || error == EPIPE ||
           error == ENOTCONN || error == EHOSTUNREACH || error == ENETUNREACH;
}

} // namespace

void PostNotification(const std::shared_ptr<SocketConnection>& connection, SocketNotification what,
                      int error) {
    // The queue is looked up by ThreadId at each post, so a notification for a thread that has
    // ended is dropped.
    auto queue = FindQueue(connection->Owner);
    if (!queue)
        return; // the owner thread has ended
    // The lambda holds a shared_ptr copy, keeping the connection alive until Deliver runs.
    queue->Post(Msg{}, [connection, what, error] { Deliver(connection, what, error); });
}

SocketNotifier& SocketNotifier::Instance() {
    static SocketNotifier notifier;
    return notifier;
}

SocketNotifier::SocketNotifier() {
    Epoll = epoll_create1(EPOLL_CLOEXEC);
    Stop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (Epoll < 0 || Stop < 0) {
        // Without epoll no socket can be notified; every connect then times out in the owner's rules.
        Trace("SocketNotifier: epoll is not available, errno " + std::to_string(errno));
        return;
    }
    epoll_event stopEvent{};
    stopEvent.events = EPOLLIN;
    stopEvent.data.u64 = 0; // keys start at 1
    if (epoll_ctl(Epoll, EPOLL_CTL_ADD, Stop, &stopEvent) != 0)
        Trace("SocketNotifier: cannot watch its stop event, errno " + std::to_string(errno));
    Thread = std::thread([this] { Run(); });
}

SocketNotifier::~SocketNotifier() {
    if (Thread.joinable()) {
        const std::uint64_t one = 1;
        // The write wakes epoll_wait. If it fails, the thread could never wake, so it is detached
        // rather than joined forever.
        if (write(Stop, &one, sizeof one) == sizeof one)
            Thread.join();
        else
            Thread.detach();
    }
    if (Stop >= 0)
        close(Stop);
    if (Epoll >= 0)
        close(Epoll);
}

std::uint64_t SocketNotifier::NewKey() {
    std::lock_guard lock(MapMutex);
    return NextKey++;
}

void SocketNotifier::Register(const std::shared_ptr<SocketConnection>& connection) {
    std::lock_guard lock(MapMutex);
    Connections[connection->Key] = connection;
}

void SocketNotifier::Unregister(std::uint64_t key) {
    std::lock_guard lock(MapMutex);
    Connections.erase(key);
}

int SocketNotifier::Arm(SocketConnection& connection, std::uint32_t events) {
    epoll_event event{};
    event.events = events | EPOLLONESHOT;
    event.data.u64 = connection.Key;
    // The first arm adds the descriptor. After a one-shot event the descriptor stays in the set,
    // disabled, so later arms use MOD to re-enable it.
    const int op = connection.Watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
    if (epoll_ctl(Epoll, op, connection.Fd, &event) != 0)
        return errno;
    connection.Watched = true;
    return 0;
}

void SocketNotifier::Forget(SocketConnection& connection) {
    if (connection.Watched && epoll_ctl(Epoll, EPOLL_CTL_DEL, connection.Fd, nullptr) != 0)
        Trace("SocketNotifier: cannot stop watching a socket, errno " + std::to_string(errno));
    connection.Watched = false;
}

void SocketNotifier::Run() {
    epoll_event ready[64];
    for (;;) {
        // Waits without a time limit, taking up to 64 events per wake-up.
        const int count = epoll_wait(Epoll, ready, 64, -1);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            Trace("SocketNotifier: epoll_wait failed, errno " + std::to_string(errno));
            return;
        }
        for (int i = 0; i < count; ++i) {
            // Data 0 is the stop eventfd written by the destructor. Run ends without handling the
            // rest of the batch.
            if (ready[i].data.u64 == 0)
                return; // stopped
            Handle(ready[i].data.u64);
        }
    }
}

// A key that is gone, or whose connection no longer exists, means the socket was closed after
// epoll reported it.
void SocketNotifier::Handle(std::uint64_t key) {
    std::shared_ptr<SocketConnection> connection;
    {
        std::lock_guard lock(MapMutex);
        auto found = Connections.find(key);
        if (found == Connections.end())
            return; // closed since
        connection = found->second.lock();
    }
    if (!connection)
        return;
    std::lock_guard lock(connection->Mutex);
    if (!connection->Open())
        return;
    // The one-shot EPOLLOUT has fired, and SO_ERROR holds the connect's outcome, 0 meaning
    // connected.
    if (connection->Phase == SocketPhase::Connecting) {
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(connection->Fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error != 0) {
            connection->Phase = SocketPhase::Failed;
            PostNotification(connection, SocketNotification::Connect, SocketErrorFromErrno(error));
            return;
        }
        connection->Phase = SocketPhase::Connected;
        PostNotification(connection, SocketNotification::Connect, 0);
        if (const int armError = Arm(*connection, EPOLLIN | EPOLLRDHUP))
            PostNotification(connection, SocketNotification::Close, SocketErrorFromErrno(armError));
        return;
    }
    // Idle, Lookup and Failed sockets get no readable notifications.
    if (connection->Phase != SocketPhase::Connected)
        return;
    // Look before telling: only waiting data (or an error) is worth a readable notification, and the
    // end of the stream is the peer's close.
    char byte = 0;
    // Peeking one byte leaves the data for Receive and tells waiting data (1), end of stream (0)
    // and an error (-1) apart.
    const ssize_t peeked = recv(connection->Fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    const int error = peeked < 0 ? errno : 0;
    if (peeked > 0) {
        PostNotification(connection, SocketNotification::Receive, 0); // re-armed by Receive
    } else if (peeked == 0) {
        PostNotification(connection, SocketNotification::Close, 0);
    } else if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) {
        // Nothing to read after all. Re-arming here is needed, since no notification will lead the
        // owner to call Receive.
        if (const int armError = Arm(*connection, EPOLLIN | EPOLLRDHUP))
            PostNotification(connection, SocketNotification::Close, SocketErrorFromErrno(armError));
    } else if (PeerGone(error)) {
        // A lost connection ends as a close carrying its error.
        PostNotification(connection, SocketNotification::Close, SocketErrorFromErrno(error));
    } else {
        // Any other pending error reaches the owner as a readable notification. The watch stays
        // disarmed until Receive.
        PostNotification(connection, SocketNotification::Receive, SocketErrorFromErrno(error));
    }
}

} // namespace plat::detail
