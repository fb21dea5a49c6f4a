// The platform's event-driven sockets and its internet client, on loopback.
#include "platform/MessageLoop.h"
#include "platform/Thread.h"
#include "platform/net/AsyncSocket.h"
#include "platform/net/Internet.h"
#include "tests/quote-connection/Simulators.h"
#include "tests/quote-connection/TestOwner.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace plat;

// Records every notification with the thread it ran on.
class Recorder : public SocketEvents {
public:
    // One notification: its kind, its error code (0 on success) and the thread it ran on.
    struct Note {
        std::string What;
        int Error;
        ThreadId Thread;
    };

    void OnSocketConnect(int error) override { Add("connect", error); }
    void OnSocketReceive(int error) override { Add("receive", error); }
    void OnSocketClose(int error) override { Add("close", error); }

    // Returns a copy taken under the lock, so the test thread can read while the owner thread
    // appends.
    std::vector<Note> Notes() const {
        std::lock_guard lock(Mutex);
        return Log;
    }
    // Counts notes whose kind equals `what` exactly.
    int Count(const std::string& what) const {
        std::lock_guard lock(Mutex);
        int count = 0;
        for (const Note& note : Log)
            count += note.What == what ? 1 : 0;
        return count;
    }
    // Waits until at least `notes` notifications are recorded, or until the limit passes. Notes
    // added before the call count too, and the predicate absorbs spurious wake-ups. Returns false
    // on time-out.
    bool WaitFor(std::size_t notes, int timeoutMs = 5000) {
        std::unique_lock lock(Mutex);
        return Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [&] { return Log.size() >= notes; });
    }

private:
    // Notifies after the lock is released so a woken waiter does not immediately block on the
    // mutex.
    void Add(const char* what, int error) {
        {
            std::lock_guard lock(Mutex);
            Log.push_back({what, error, CurrentThreadId()});
        }
        Changed.notify_all();
    }

    mutable std::mutex Mutex; // notifications on the owner thread, reads by the test
    std::condition_variable Changed;
    std::vector<Note> Log;
};

// Receives once into a buffer of `most` bytes. A negative Count becomes "error N" so a test
// compares one string, for example "error 10035" when nothing is waiting.
std::string ReceiveAll(AsyncSocket& socket, std::size_t most) {
    std::string buffer(most, '\0');
    const SocketResult got = socket.Receive(buffer);
    return got.Count < 0 ? "error " + std::to_string(got.Error)
                         : buffer.substr(0, static_cast<std::size_t>(got.Count));
}

// Server and Events are declared before Socket because Socket is built with Events. Destruction
// runs in reverse, so the socket goes first.
class ConnectedSocket : public testing::Test {
protected:
    ConnectedSocket() {
        EXPECT_TRUE(Socket.Create());
        EXPECT_TRUE(Socket.Connect("127.0.0.1", Server.Port()));
        EXPECT_TRUE(Server.Accept());
        // The socket was created on the test thread, so its notifications are delivered only while
        // this thread pumps messages.
        EXPECT_TRUE(PumpUntil([&] { return Events.Count("connect") == 1; }));
    }
    bool PumpUntilCount(const std::string& what, int count, int timeoutMs = 5000) {
        // Passes when the count reaches or exceeds `count`. False after `timeoutMs` ms.
        return PumpUntil([&] { return Events.Count(what) >= count; }, timeoutMs);
    }

    LoopbackServer Server;
    Recorder Events;
    AsyncSocket Socket{Events};
};

TEST(PlatformSocket, NotificationsRunOnTheThreadThatCreatedTheSocket) {
    LoopbackServer server;
    Recorder events;
    std::unique_ptr<AsyncSocket> socket;
    // The owner thread creates, connects and destroys the socket and runs the loop. The test
    // thread only waits on the Recorder's condition variable.
    FunctionThread owner([&] {
        socket = std::make_unique<AsyncSocket>(events);
        if (!socket->Create() || !socket->Connect("localhost", server.Port())) // by name: the lookup path
            return 1;
        const int code = RunMessageLoop();
        socket.reset(); // destroyed on its own thread
        return code;
    });
    ASSERT_TRUE(owner.Start());
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(events.WaitFor(1));
    ASSERT_TRUE(server.SendRaw("abc"));
    // The second note comes from the three bytes sent after the connect.
    ASSERT_TRUE(events.WaitFor(2));
    owner.QuitAndJoin();
    const auto notes = events.Notes();
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0].What, "connect");
    EXPECT_EQ(notes[0].Error, 0);
    EXPECT_EQ(notes[1].What, "receive");
    // Every note, not only the first two, must carry the owner thread's id.
    for (const auto& note : notes)
        EXPECT_EQ(note.Thread, owner.Id());
}

TEST_F(ConnectedSocket, ReadableOnlyWithDataWaitingAndOnceUntilTheOwnerReceives) {
    // With nothing waiting there is no notification, and a receive fails at once with an error
    // instead of blocking.
    EXPECT_FALSE(PumpUntilCount("receive", 1, 100)) << "nothing waiting, nothing notified";
    EXPECT_EQ(ReceiveAll(Socket, 16), "error 10035");

    ASSERT_TRUE(Server.SendRaw("abcd"));
    ASSERT_TRUE(PumpUntilCount("receive", 1));
    ASSERT_TRUE(Server.SendRaw("ef"));
    // "ef" arrives while "abcd" is still unread, so no second notification comes.
    EXPECT_FALSE(PumpUntilCount("receive", 2, 100)) << "not again before a receive";
    EXPECT_EQ(ReceiveAll(Socket, 2), "ab");
    // Reading 2 of the 6 waiting bytes leaves "cdef", which brings the second notification.
    ASSERT_TRUE(PumpUntilCount("receive", 2)) << "more is waiting";
    EXPECT_EQ(ReceiveAll(Socket, 16), "cdef");
    // Reading everything, up to 16 bytes, empties the socket, so no third notification follows.
    EXPECT_FALSE(PumpUntilCount("receive", 3, 100));
    EXPECT_EQ(Events.Count("close"), 0);
}

TEST_F(ConnectedSocket, PeersCloseComesAfterItsDataAndAResetAsAnError) {
    ASSERT_TRUE(Server.SendRaw("x"));
    Server.CloseConnection();
    // The peer sends one byte and then closes. Receive is reported first, and close only after the
    // byte is read.
    ASSERT_TRUE(PumpUntilCount("receive", 1));
    EXPECT_EQ(Events.Count("close"), 0);
    EXPECT_EQ(ReceiveAll(Socket, 16), "x");
    ASSERT_TRUE(PumpUntilCount("close", 1));
    // An orderly close carries error 0.
    EXPECT_EQ(Events.Notes().back().Error, 0);

    // The same object is closed and created again. Events keeps its log, so the counts go on to 2.
    Socket.Close();
    ASSERT_TRUE(Socket.Create());
    ASSERT_TRUE(Socket.Connect("127.0.0.1", Server.Port()));
    ASSERT_TRUE(Server.Accept());
    ASSERT_TRUE(PumpUntilCount("connect", 2));
    // A reset close, with linger set to zero, arrives as a close with WSAECONNRESET.
    Server.CloseConnection(true);
    ASSERT_TRUE(PumpUntilCount("close", 2));
    EXPECT_EQ(Events.Notes().back().Error, WSAECONNRESET);
}

TEST_F(ConnectedSocket, SendsFromOtherThreadsArriveWhole) {
    // Four threads each send ten 1000-byte frames of one letter. Each Send must report the full
    // 1000 bytes.
    constexpr std::size_t FrameSize = 1000;
    constexpr int Threads = 4;
    constexpr int FramesEach = 10;
    std::vector<std::thread> senders;
    for (int i = 0; i < Threads; ++i)
        senders.emplace_back([&, i] {
            const std::string frame(FrameSize, static_cast<char>('a' + i));
            for (int j = 0; j < FramesEach; ++j)
                EXPECT_EQ(Socket.Send(frame).Count, static_cast<std::ptrdiff_t>(FrameSize));
        });
    for (std::thread& sender : senders)
        sender.join();
    std::string all(FrameSize * Threads * FramesEach, '\0');
    // The server reads all 40000 bytes. Each 1000-byte slice must be one repeated letter, so no
    // frame was interleaved or split by another thread's send.
    ASSERT_TRUE(Server.ReadRaw(all));
    for (std::size_t at = 0; at < all.size(); at += FrameSize)
        EXPECT_EQ(all.substr(at, FrameSize), std::string(FrameSize, all[at])) << "frame at " << at;
}

TEST(PlatformSocket, FailedConnectsReportTheirErrors) {
    Recorder events;
    AsyncSocket socket(events);
    ASSERT_TRUE(socket.Create());
    // A refused connect still starts successfully. The refusal comes later as the connect
    // notification's error.
    ASSERT_TRUE(socket.Connect("127.0.0.1", RefusingPort()));
    ASSERT_TRUE(PumpUntil([&] { return events.Count("connect") == 1; }));
    EXPECT_EQ(events.Notes()[0].Error, WSAECONNREFUSED);

    socket.Close();
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect("no-such-host.invalid", 1));
    // Up to 20 s for the lookup of a name under .invalid. Either lookup error is accepted.
    ASSERT_TRUE(PumpUntil([&] { return events.Count("connect") == 2; }, 20'000));
    const int lookupError = events.Notes()[1].Error;
    EXPECT_TRUE(lookupError == WSAHOST_NOT_FOUND || lookupError == WSATRY_AGAIN) << lookupError;

    // At once: no notification, an error value.
    socket.Close();
    ASSERT_TRUE(socket.Create());
    // Create on an already-created socket fails.
    EXPECT_FALSE(socket.Create()) << "one socket per object";
    // Port 70000 is above the 16-bit range and the host is empty. Both fail inside Connect, with
    // no notification.
    EXPECT_FALSE(socket.Connect("127.0.0.1", 70000));
    EXPECT_FALSE(socket.Connect("", 80));
}

TEST(PlatformSocket, NothingIsNotifiedAfterClose) {
    LoopbackServer server;
    Recorder silenced;
    Recorder marker;
    AsyncSocket first(silenced);
    AsyncSocket second(marker);
    // The first connect completes (the server has it) while its notification waits in the queue, or
    // is about to; the second's comes after it.
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(first.Connect("localhost", server.Port()));
    ASSERT_TRUE(server.Accept());
    first.Close();
    ASSERT_TRUE(second.Create());
    ASSERT_TRUE(second.Connect("127.0.0.1", server.Port()));
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(PumpUntil([&] { return marker.Count("connect") == 1; }));
    EXPECT_TRUE(silenced.Notes().empty());

    // A lookup abandoned by Close never connects.
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(first.Connect("localhost", server.Port()));
    first.Close();
    // Waits 300 ms. No accept means the close stopped the connect that was waiting on the lookup.
    EXPECT_FALSE(server.Accept(300)) << "no connection from the abandoned lookup";
    EXPECT_TRUE(silenced.Notes().empty());
}

TEST(Internet, PercentEncodingKeepsOnlyUnreservedBytes) {
    // Unreserved bytes stay as they are. Everything else becomes % and two upper-case hex digits:
    // & to %26, space to %20, # to %23, + to %2B and % to %25. Each GBK byte is encoded
    // separately, and empty gives empty.
    const std::pair<std::string, std::string> cases[] = {
        {"p&ss #1+%", "p%26ss%20%231%2B%25"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"张", "%D5%C5"}, // GBK bytes
        {"", ""},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(PercentEncode(text), encoded) << text;
}

TEST(Internet, HttpGetGivesAnyAnswerAndFailsWhenTheAddressCannotBeOpened) {
    // The web site is shared by the whole binary, so the notice mode set here is returned to "ok"
    // before any check that could end the test early.
    const std::string site = WebSiteAddress();
    auto answer = HttpGet(site + "Track/RePass.aspx?pwd=x");
    ASSERT_TRUE(answer) << answer.GetError().Message;
    EXPECT_EQ(answer->Status, 200);
    EXPECT_EQ(answer->Body, "OK");

    ASSERT_TRUE(HttpGet(site + "__control/set?notice=status:500"));
    answer = HttpGet(site + "Track/RePass.aspx?pwd=x");
    // A 500 status still counts as a successful HttpGet with Status 500. Only a dropped connection
    // makes it fail.
    ASSERT_TRUE(answer) << "an error page is still an answer";
    EXPECT_EQ(answer->Status, 500);
    ASSERT_TRUE(HttpGet(site + "__control/set?notice=drop"));
    EXPECT_FALSE(HttpGet(site + "Track/RePass.aspx?pwd=x"));
    ASSERT_TRUE(HttpGet(site + "__control/set?notice=ok"));

    EXPECT_FALSE(HttpGet("http://127.0.0.1:" + std::to_string(RefusingPort()) + "/"));
    EXPECT_FALSE(HttpGet("not an address"));
    // The body "OK" is 2 bytes, over the one-byte limit, so the call fails.
    EXPECT_FALSE(HttpGet(site + "Track/RePass.aspx?pwd=x", {.MaxBodyBytes = 1}));

    // Accept is never called here, but the kernel completes the connection. Only the 200 ms limit
    // can end the request.
    LoopbackServer silent; // accepts (in the kernel) and never answers
    const auto late = HttpGet("http://127.0.0.1:" + std::to_string(silent.Port()) + "/", {.TimeoutMs = 200});
    ASSERT_FALSE(late);
}

TEST(Internet, HttpGetGoesThroughTheProxyOfTheEnvironment) {
    const std::string site = WebSiteAddress();
    // The proxy points at a refusing port, so a request that honours http_proxy must fail.
    ASSERT_EQ(::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(RefusingPort())).c_str(), 1), 0);
    const auto throughDeadProxy = HttpGet(site + "Track/RePass.aspx?pwd=x");
    ::unsetenv("http_proxy");
    EXPECT_FALSE(throughDeadProxy);
    EXPECT_TRUE(HttpGet(site + "Track/RePass.aspx?pwd=x"));
}

} // namespace
