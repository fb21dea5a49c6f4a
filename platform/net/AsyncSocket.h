#pragma once
// Event-driven IPv4 stream sockets, in the shape the system's socket class expects: non-blocking
// calls, and notifications of connect completion, waiting data and the peer's close delivered as
// messages on the thread that created the socket.
//
// How: one notifier thread for the whole process waits on epoll and posts each notification into
// the creating thread's message queue, where its loop (or any nested modal loop) runs it. A host
// name is looked up on a worker thread of its own. Nothing polls.
//
// Rules the owner relies on:
// - Notifications run on the thread that called Create, one at a time, in the order they happened.
// - A readable notification comes only when data is waiting or an error is pending, and only once
//   until the owner calls Receive (which re-arms it); the peer's orderly close or reset comes as a
//   close notification after the data that preceded it has been read.
// - After Close returns, no notification of that socket runs on its thread, even one already queued.
//   Close may be called from any thread; only one made on the owner's thread also stops a
//   notification that has already started.
// - Send and Receive are one system call each; any thread may send. Each call reaches the socket
//   whole or not at all with respect to the other threads' calls.
//
// The object must be destroyed on the owner's thread (or after it ended): its notifications call it.
#include "platform/Expected.h"
#include "platform/net/SocketErrors.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>

namespace plat {

// What a socket tells its owner; called on the thread that called Create. Error codes are those of
// platform/net/SocketErrors.h, 0 for none.
class SocketEvents {
public:
    virtual void OnSocketConnect(int error) = 0; // 0: connected; otherwise the attempt failed
    virtual void OnSocketReceive(int error) = 0; // data is waiting (or an error is pending)
    virtual void OnSocketClose(int error) = 0;   // the peer closed (0) or reset the connection

protected:
    ~SocketEvents() = default;
};

// The result of one Send or Receive call.
struct SocketResult {
    std::ptrdiff_t Count = -1; // bytes moved; 0 from Receive: the peer has closed; -1: error
    int Error = 0;             // when Count is -1; WSAEWOULDBLOCK: nothing can be moved now
};

namespace detail {
struct SocketConnection;
}

class AsyncSocket {
public:
    explicit AsyncSocket(SocketEvents& events);
    ~AsyncSocket(); // closes
    AsyncSocket(const AsyncSocket&) = delete;
    AsyncSocket& operator=(const AsyncSocket&) = delete;

    // A new non-blocking IPv4 stream socket whose notifications go to the calling thread. An error
    // when this object holds a socket already or the system gives none.
    Status Create();

    // Starts connecting to a dotted IPv4 address, or looks the host name up first (on a worker) and
    // connects to the first IPv4 address found. The outcome, including a failed lookup, arrives as
    // OnSocketConnect. An error (and no notification) when the attempt fails at once.
    Status Connect(std::string_view host, int port);

    SocketResult Receive(std::span<char> buffer);
    SocketResult Send(std::span<const char> bytes);

    // Closes the socket and abandons a pending lookup; nothing is notified afterwards. Harmless when
    // there is no socket.
    void Close();

    bool IsCreated() const;

private:
    SocketEvents& Events;
    std::shared_ptr<detail::SocketConnection> CurrentConnection() const;

    mutable std::mutex Mutex; // guards Current: Close may race with Send on another thread
    std::shared_ptr<detail::SocketConnection> Current;
};

} // namespace plat
