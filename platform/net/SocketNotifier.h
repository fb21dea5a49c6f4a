#pragma once
// Inside the platform: the state of one socket and the process's notifier thread. Not for product
// code (use AsyncSocket.h).
//
// Locks: a connection's Mutex is held for every system call on its descriptor (so a descriptor is
// never used after Close, nor a reused number mistaken for it) and for posting its notifications (so
// they are queued in the order they happened). The notifier's MapMutex is never held together with a
// connection's Mutex.
#include "platform/Message.h"
#include "platform/net/AsyncSocket.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace plat::detail {

enum class SocketPhase { Idle, Lookup, Connecting, Connected, Failed };
enum class SocketNotification { Connect, Receive, Close };

struct SocketConnection {
    SocketConnection(int fd, std::uint64_t key, ThreadId owner, SocketEvents& events)
        : Fd(fd), Key(key), Owner(owner), Events(&events) {}

    std::mutex Mutex; // guards everything below but the constants
    int Fd;           // -1 once closed
    const std::uint64_t Key;
    const ThreadId Owner;
    SocketEvents* Events; // nullptr once closed
    SocketPhase Phase = SocketPhase::Idle;
    bool Watched = false; // in the notifier's epoll set

    bool Open() const { return Fd >= 0; }
};

// Queues a notification for the connection's owner thread; the caller holds the connection's Mutex.
// It runs only if the connection is still open then.
void PostNotification(const std::shared_ptr<SocketConnection>& connection, SocketNotification what,
                      int error);

class SocketNotifier {
public:
    static SocketNotifier& Instance();
    ~SocketNotifier();
    SocketNotifier(const SocketNotifier&) = delete;
    SocketNotifier& operator=(const SocketNotifier&) = delete;

    std::uint64_t NewKey();
    void Register(const std::shared_ptr<SocketConnection>& connection);
    void Unregister(std::uint64_t key);

    // Arms the descriptor for one notification of `events` (EPOLLIN, EPOLLOUT, ...); the caller holds
    // the connection's Mutex. Returns the errno of a failure, 0 on success.
    int Arm(SocketConnection& connection, std::uint32_t events);
    // Takes the descriptor out of the set before it is closed; the caller holds the Mutex.
    void Forget(SocketConnection& connection);

private:
    SocketNotifier();
    void Run();
    void Handle(std::uint64_t key);

    int Epoll = -1;
    int Stop = -1; // eventfd that ends Run
    std::mutex MapMutex;
    std::unordered_map<std::uint64_t, std::weak_ptr<SocketConnection>> Connections; // guarded by MapMutex
    std::uint64_t NextKey = 1;                                                      // guarded by MapMutex
    std::thread Thread;
};

} // namespace plat::detail
