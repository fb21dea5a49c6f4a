/*
 * Tests plat::SingleInstance, where the first object on a runtime folder holds a lock and listens
 * on a Unix socket there. Later objects fail TryAcquire and call ActivateFirst, which has the
 * first run its handler and returns that handler's answer. The Acquire helper reduces TryAcquire's
 * result to a plain bool and fails the test when no answer could be had. The cases cover how lock
 * and socket outlive their owner, a leftover socket file, a first instance not yet listening,
 * peers sending junk, and how the runtime folder is chosen.
 */
#include "platform/system/SingleInstance.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// The answer of TryAcquire; a failure to answer fails the test.
bool Acquire(plat::SingleInstance& instance) {
    auto acquired = instance.TryAcquire();
    EXPECT_TRUE(acquired) << (acquired ? "" : acquired.GetError().Message);
    // True only when TryAcquire answered and that answer is that this object now holds the lock.
    return acquired && *acquired;
}

// Two objects on one runtime folder behave as two processes would: the lock belongs to an open file,
// not to the process.
TEST(SingleInstance, SecondInstanceActivatesTheFirst) {
    TempFolder runtime;
    // Each round makes new objects, and the previous round's ones are destroyed at the end of
    // their loop body; that must free the lock for the next round.
    for (bool windowShown : {true, false}) {
        SCOPED_TRACE(windowShown);
        plat::SingleInstance first(runtime.Path);
        ASSERT_TRUE(Acquire(first));
        ASSERT_TRUE(Acquire(first)); // asking again changes nothing
        std::atomic<int> calls = 0;
        std::thread::id handlerThread;
        ASSERT_TRUE(first.Listen([&] {
            handlerThread = std::this_thread::get_id();
            ++calls;
            return windowShown;
        }));

        plat::SingleInstance second(runtime.Path);
        EXPECT_FALSE(Acquire(second));
        EXPECT_FALSE(second.Listen([] { return true; })); // only the first listens
        // ActivateFirst waits for the handler. calls is already 1 when it returns, and the value
        // is what the handler returned: true in one round, false in the other.
        auto answer = second.ActivateFirst();
        ASSERT_TRUE(answer) << answer.GetError().Message;
        EXPECT_EQ(*answer, windowShown);
        EXPECT_EQ(calls, 1);
        EXPECT_NE(handlerThread, std::this_thread::get_id()); // answered on the listener's own thread
    }
}

TEST(SingleInstance, EndingTheFirstFreesTheLockAndTheSocket) {
    TempFolder runtime;
    // The socket is the marker name plus ".sock" inside the runtime folder.
    auto socketFile = runtime.Path / (std::string(plat::InstanceMarker) + ".sock");
    {
        plat::SingleInstance first(runtime.Path);
        ASSERT_TRUE(Acquire(first));
        ASSERT_TRUE(first.Listen([] { return true; }));
        EXPECT_TRUE(std::filesystem::exists(socketFile));
    }
    // Destroying the first removes the socket file and gives up the lock, so the next object
    // acquires it.
    EXPECT_FALSE(std::filesystem::exists(socketFile));
    plat::SingleInstance next(runtime.Path);
    EXPECT_TRUE(Acquire(next));
}

TEST(SingleInstance, StaleSocketOfACrashedInstanceIsReplaced) {
    TempFolder runtime;
    // A plain file sits where the socket should be, as a crashed instance could leave. Listen must
    // replace it, since activation then reaches the new listener.
    std::ofstream(runtime.Path / (std::string(plat::InstanceMarker) + ".sock")) << "left over";
    plat::SingleInstance first(runtime.Path);
    ASSERT_TRUE(Acquire(first));
    ASSERT_TRUE(first.Listen([] { return true; }));
    plat::SingleInstance second(runtime.Path);
    EXPECT_TRUE(*second.ActivateFirst());
}

TEST(SingleInstance, FirstInstanceNotListeningYetIsAnErrorForTheSecond) {
    TempFolder runtime;
    plat::SingleInstance first(runtime.Path);
    ASSERT_TRUE(Acquire(first));
    plat::SingleInstance second(runtime.Path);
    EXPECT_FALSE(Acquire(second));
    // The lock is held but no socket exists yet, so activation fails instead of giving an answer.
    EXPECT_FALSE(second.ActivateFirst());
}

TEST(SingleInstance, ListenerSurvivesPeersThatSayNothingUseful) {
    TempFolder runtime;
    plat::SingleInstance first(runtime.Path);
    ASSERT_TRUE(Acquire(first));
    std::atomic<int> calls = 0;
    ASSERT_TRUE(first.Listen([&] { return ++calls > 0; }));

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    auto path = (runtime.Path / (std::string(plat::InstanceMarker) + ".sock")).string();
    // The address was zero-filled, so the copied path ends with a NUL as long as it is shorter
    // than sun_path.
    path.copy(address.sun_path, path.size());
    for (const char* request : {"", "hello\n", "activate"}) { // closes early, wrong line, no line end
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::send(fd, request, std::strlen(request), MSG_NOSIGNAL),
                  static_cast<ssize_t>(std::strlen(request)));
        ::close(fd);
    }
    plat::SingleInstance second(runtime.Path);
    EXPECT_TRUE(*second.ActivateFirst());
    // Each raw peer connected, sent its bytes and closed without making the handler run: the one
    // real activation leaves calls at exactly 1.
    EXPECT_EQ(calls, 1);
}

TEST(SingleInstance, RuntimeFolder) {
    TempFolder runtime;
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    std::string savedValue = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.Path.c_str(), 1);
    // With XDG_RUNTIME_DIR set, the runtime folder is that value as is.
    EXPECT_EQ(*plat::RuntimeFolder(), runtime.Path);
    ::unsetenv("XDG_RUNTIME_DIR");
    auto fallback = plat::RuntimeFolder(); // a private folder of ours in /tmp
    ASSERT_TRUE(fallback);
    // The fallback's permission bits are exactly owner read, write and execute (0700), with
    // nothing for group or others.
    EXPECT_EQ(std::filesystem::status(*fallback).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // Restored only if it had been set; otherwise it stays unset, as it was.
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
}

} // namespace
