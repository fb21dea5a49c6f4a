#pragma once
// One running instance per user. The first instance holds an exclusive lock on
// "<runtime folder>/<marker>.lock" for its whole life and listens on the local socket
// "<runtime folder>/<marker>.sock". A later instance finds the lock taken, connects, asks the first to
// bring its main window forward and ends. The lock dies with the process, so a crashed instance never
// blocks the next start; both descriptors are closed in started programs.
#include "platform/Expected.h"
#include "platform/system/UniqueFd.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace plat {

// The instance marker the system uses for its single-instance check.
inline constexpr std::string_view InstanceMarker = "1791F2D5-CEE1-4804-9421-2206FA950C80";

// $XDG_RUNTIME_DIR, or "/tmp/quillon-<uid>" (created 0700, refused when someone else owns it).
Expected<std::filesystem::path> RuntimeFolder();

class SingleInstance {
public:
    // Called on the listener's thread for each request of a later instance; returns whether a main
    // window was brought forward (the later instance learns the answer). It must not block for long:
    // post to the window's thread.
    using ActivateHandler = std::function<bool()>;

    explicit SingleInstance(std::filesystem::path runtimeFolder, std::string_view marker = InstanceMarker);
    ~SingleInstance(); // stops listening, removes the socket, releases the lock
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the first instance (and now holds the lock), false when another one
    // runs. An error when the lock file cannot be opened.
    Expected<bool> TryAcquire();

    // First instance only: answers later instances with `onActivate` on a thread of its own, which
    // blocks on the socket and the stop signal and never polls.
    Status Listen(ActivateHandler onActivate);

    // A later instance: asks the first to bring its main window forward. True when it did; false when it
    // has no window to show yet; an error when it cannot be reached or does not answer in time.
    Expected<bool> ActivateFirst() const;

private:
    class Listener;
    std::filesystem::path LockPath;
    std::filesystem::path SocketPath;
    UniqueFd Lock; // open and locked only while we are the first instance
    std::unique_ptr<Listener> Listening;
};

} // namespace plat
