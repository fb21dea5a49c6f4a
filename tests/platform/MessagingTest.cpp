// Threads, queues, posted and sent messages, destroyed windows, events.
#include "platform/Event.h"
#include "platform/MessageLoop.h"
#include "platform/Thread.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <pthread.h>
#include <time.h>
#include <vector>

namespace {

using namespace plat;

constexpr UINT WM_TEST = WM_USER + 1;

// A window whose procedure is a function; it lives on the thread that creates it.
class FnWindow : public Window {
public:
    using Handler = std::function<LRESULT(UINT, WPARAM, LPARAM)>;
    explicit FnWindow(Handler handler) : Window("CTestWindow"), Fn(std::move(handler)) {
        EXPECT_TRUE(CreateEx(CreateParams{"test", WS_POPUP, Rect{0, 0, 100, 100}, {}, 0}));
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_USER)
            return Fn(message, wParam, lParam);
        return Window::WindowProc(message, wParam, lParam);
    }

private:
    Handler Fn;
};

// A thread that creates a window with `handler`, runs its loop, and reports the window's handle.
class WindowThread {
public:
    explicit WindowThread(FnWindow::Handler handler)
        : Worker([this, handler = std::move(handler)] {
              FnWindow window(handler);
              Created.set_value(window.GetSafeHwnd());
              return RunMessageLoop();
          }) {
        Worker.Start();
        Hwnd = Created.get_future().get();
    }
    HWND Hwnd;
    FunctionThread Worker;

private:
    std::promise<HWND> Created;
};

TEST(Messaging, PostedMessagesOfEachSenderArriveInOrder) {
    constexpr int PerSender = 2000;
    std::vector<std::pair<WPARAM, LPARAM>> received; // touched by the window's thread only until joined
    Event done(Event::Reset::Manual);
    WindowThread target([&](UINT, WPARAM sender, LPARAM sequence) -> LRESULT {
        received.emplace_back(sender, sequence);
        if (received.size() == 2 * PerSender)
            done.Set();
        return 0;
    });
    auto send = [&](WPARAM sender) {
        for (LPARAM i = 0; i < PerSender; ++i)
            ASSERT_TRUE(PostMessage(target.Hwnd, WM_TEST, sender, i));
    };
    std::thread a(send, 1), b(send, 2);
    a.join();
    b.join();
    ASSERT_TRUE(done.Wait());
    LPARAM next[3] = {0, 0, 0};
    for (auto [sender, sequence] : received)
        ASSERT_EQ(sequence, next[sender]++) << "sender " << sender;
    EXPECT_EQ(next[1], PerSender);
    EXPECT_EQ(next[2], PerSender);
}

TEST(Messaging, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    // Each side's handler sends to the other side: both are blocked in SendMessage at the same time and
    // must still serve each other.
    std::atomic<HWND> other[2];
    std::atomic<int> served{0};
    auto handler = [&](int side) {
        return [&, side](UINT message, WPARAM depth, LPARAM) -> LRESULT {
            ++served;
            if (message == WM_TEST && depth > 0)
                return SendMessage(other[side].load(), WM_TEST, depth - 1, 0) + 1;
            return 1;
        };
    };
    WindowThread left(handler(0));
    WindowThread right(handler(1));
    other[0] = right.Hwnd;
    other[1] = left.Hwnd;
    for (int round = 0; round < 200; ++round) {
        std::promise<void> go;
        std::shared_future<void> start = go.get_future().share();
        auto fromLeft = std::async(std::launch::async, [&] {
            start.wait();
            return SendMessage(left.Hwnd, WM_TEST, 3, 0);
        });
        auto fromRight = std::async(std::launch::async, [&] {
            start.wait();
            return SendMessage(right.Hwnd, WM_TEST, 3, 0);
        });
        go.set_value();
        ASSERT_EQ(fromLeft.get(), 4);
        ASSERT_EQ(fromRight.get(), 4);
    }
    EXPECT_EQ(served.load(), 200 * 2 * 4);
}

TEST(Messaging, SameThreadSendIsADirectCall) {
    int calls = 0;
    FnWindow window([&](UINT, WPARAM w, LPARAM) -> LRESULT {
        ++calls;
        return static_cast<LRESULT>(w * 2);
    });
    EXPECT_EQ(SendMessage(window.GetSafeHwnd(), WM_TEST, 21), 42);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(InSendMessage());
}

TEST(Messaging, MessagesToADestroyedWindowAreDropped) {
    int calls = 0;
    auto window = std::make_unique<FnWindow>([&](UINT, WPARAM, LPARAM) -> LRESULT { return ++calls; });
    const HWND hwnd = window->GetSafeHwnd();
    ASSERT_TRUE(PostMessage(hwnd, WM_TEST));
    window.reset(); // destroys the window; the posted message stays queued
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessage(hwnd, WM_TEST));
    EXPECT_EQ(SendMessage(hwnd, WM_TEST), 0);
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
    EXPECT_EQ(GetWindowText(hwnd), "");
    Msg msg;
    while (PeekMessage(msg))
        DispatchMessage(msg);
    EXPECT_EQ(calls, 0);
    // Handles are not reused, so a stale handle never reaches a new window.
    FnWindow next([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    EXPECT_NE(next.GetSafeHwnd(), hwnd);
}

TEST(Messaging, SendToAWindowWhoseThreadEndsUnservedReturnsZero) {
    // The window's thread never pumps again: it waits for an event and ends. A send queued meanwhile
    // is answered with 0 when the thread ends, not left hanging.
    std::promise<HWND> created;
    Event finish;
    FunctionThread owner([&] {
        FnWindow window([](UINT, WPARAM, LPARAM) -> LRESULT { return 7; });
        created.set_value(window.GetSafeHwnd());
        finish.Wait();
        return 0;
    });
    owner.Start();
    const HWND hwnd = created.get_future().get();
    auto pending = std::async(std::launch::async, [&] { return SendMessage(hwnd, WM_TEST); });
    EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    finish.Set();
    EXPECT_EQ(pending.get(), 0);
    ASSERT_TRUE(owner.WaitForEnd());
    EXPECT_FALSE(PostThreadMessage(owner.Id(), WM_TEST));
}

TEST(Messaging, ThreadLifecycleAndThreadMessages) {
    struct Worker : Thread {
        std::vector<UINT> Seen;
        bool Init = true;
        bool InitInstance() override { return Init; }
        int Run() override {
            Msg msg;
            while (GetMessage(msg))
                Seen.push_back(msg.Message);
            return static_cast<int>(msg.WParam);
        }
        int ExitInstance(int runResult) override { return runResult + 100; }
        ~Worker() override { QuitAndJoin(); }
    };
    Worker worker;
    ASSERT_TRUE(worker.Start());
    ASSERT_NE(worker.Id(), 0u);
    EXPECT_TRUE(worker.PostThreadMessage(WM_TEST));
    EXPECT_TRUE(worker.PostThreadMessage(WM_QUIT, 5));
    ASSERT_TRUE(worker.WaitForEnd());
    EXPECT_EQ(worker.ExitCode(), 105);
    EXPECT_EQ(worker.Seen, std::vector<UINT>{WM_TEST});

    Worker failing;
    failing.Init = false;
    ASSERT_TRUE(failing.Start());
    ASSERT_TRUE(failing.WaitForEnd());
    EXPECT_EQ(failing.ExitCode(), 99);
}

TEST(Messaging, IdleLoopUsesNoCpu) {
    // A thread waiting for messages sleeps; it must not spin. Its CPU time over a short real wait stays
    // near zero (a polling loop would burn the whole interval).
    std::promise<pthread_t> self;
    FunctionThread idle([&] {
        self.set_value(pthread_self());
        return RunMessageLoop();
    });
    idle.Start();
    clockid_t cpu;
    ASSERT_EQ(pthread_getcpuclockid(self.get_future().get(), &cpu), 0);
    auto used = [&] {
        timespec ts{};
        clock_gettime(cpu, &ts);
        return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
    };
    const long long before = used();
    Event never;
    never.Wait(100); // real time passes; the idle thread should not notice
    EXPECT_LT(used() - before, 5'000'000) << "nanoseconds of CPU while idle";
}

TEST(Events, WaitAnyReportsTheFirstAndResetsOnlyIt) {
    Event ended;
    Event loginDone(Event::Reset::Manual);
    loginDone.Set();
    EXPECT_EQ(Event::WaitAny({&ended, &loginDone}), 1);
    EXPECT_TRUE(loginDone.IsSet()); // manual reset
    ended.Set();
    EXPECT_EQ(Event::WaitAny({&ended, &loginDone}), 0);
    EXPECT_FALSE(ended.IsSet()); // auto reset
    EXPECT_EQ(Event::WaitAny({&ended}, 0), -1);
}

} // namespace
