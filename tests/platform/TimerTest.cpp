// Timers, the tick count and waits under the manual clock: no test here sleeps.
#include "platform/Timer.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/MessageLoop.h"
#include "platform/Thread.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace {

using namespace plat;

// The window belongs to the thread that constructs it, so Pump on that same thread delivers its
// timer messages; Ticks records each timer id in arrival order.
class TickWindow : public Window {
public:
    TickWindow() : Window("CTickWindow") { CreateEx(CreateParams{"", WS_POPUP, {}, {}, 0}); }
    std::vector<WPARAM> Ticks;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TIMER)
            Ticks.push_back(wParam);
        return Window::WindowProc(message, wParam, lParam);
    }
};

// Delivers everything the calling thread has ready now.
void Pump() {
    // PeekMessage does not block, so this returns once the queue is empty; timers not yet due are
    // not delivered.
    Msg msg;
    while (PeekMessage(msg))
        DispatchMessage(msg);
}

// Advances once the thread under test waits on the clock, so the advance cannot come too early.
void AdvanceWhenWaiting(ManualClock& clock, Millis by) {
    // Advancing before the other thread starts waiting would move time ahead of its wait, so its
    // deadline would be counted from the later time.
    while (clock.WaitingThreads() == 0)
        std::this_thread::yield();
    clock.Advance(by);
}

TEST(Timers, FireAcrossTheTickWrapAndDoNotPileUp) {
    // Starting 2000 ms before the 32-bit tick count wraps: 0xFFFFFFFF - 1999 plus 5000 ms leaves
    // GetTickCount at 3000, yet the timer still fires at exactly 5000 ms.
    ManualClock clock(0xFFFFFFFFull - 1999); // the tick count wraps 2 s from now
    ScopedClock installed(clock);
    TickWindow window;
    const HWND hwnd = window.GetSafeHwnd();
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu - 1999);

    ASSERT_EQ(SetTimer(hwnd, 101, 5000), 101u);
    clock.Advance(4999);
    Pump();
    EXPECT_TRUE(window.Ticks.empty());
    clock.Advance(1);
    Pump();
    EXPECT_EQ(window.Ticks, std::vector<WPARAM>{101});
    EXPECT_EQ(GetTickCount(), 3000u); // wrapped

    // Ten periods late: still one tick, and the next one is a whole period away.
    clock.Advance(50'000);
    // 50 s late still gives one tick; the next falls 5000 ms after this delivery, not on the old
    // schedule.
    Pump();
    EXPECT_EQ(window.Ticks.size(), 2u);
    clock.Advance(4999);
    Pump();
    EXPECT_EQ(window.Ticks.size(), 2u);
    clock.Advance(1);
    Pump();
    EXPECT_EQ(window.Ticks.size(), 3u);
}

TEST(Timers, SettingAnIdAgainReplacesItAndKillStopsIt) {
    ManualClock clock;
    ScopedClock installed(clock);
    TickWindow window;
    const HWND hwnd = window.GetSafeHwnd();
    SetTimer(hwnd, 1, 5000);
    clock.Advance(3000);
    SetTimer(hwnd, 1, 400); // replaces the 5 s timer and its due time
    // Set again at 3000 ms with 400 ms, timer 1 fires at 3400, not at 5000.
    clock.Advance(399);
    Pump();
    EXPECT_TRUE(window.Ticks.empty());
    clock.Advance(1);
    Pump();
    EXPECT_EQ(window.Ticks, std::vector<WPARAM>{1});
    SetTimer(hwnd, 2, 800);
    clock.Advance(800);
    Pump();
    // By 4200 ms timer 1 was due at both 3800 and 4200 but ticks once, and timer 2 fires once, 800
    // ms after it was set.
    EXPECT_EQ(window.Ticks, (std::vector<WPARAM>{1, 1, 2}));
    EXPECT_TRUE(KillTimer(hwnd, 1));
    // Killing an id that is already gone returns false.
    EXPECT_FALSE(KillTimer(hwnd, 1));
    EXPECT_TRUE(KillTimer(hwnd, 2));
    clock.Advance(100'000);
    Pump();
    EXPECT_EQ(window.Ticks.size(), 3u);
}

TEST(Timers, DieWithTheirWindow) {
    ManualClock clock;
    ScopedClock installed(clock);
    auto window = std::make_unique<TickWindow>();
    const HWND hwnd = window->GetSafeHwnd();
    SetTimer(hwnd, 7, 10);
    window.reset();
    clock.Advance(1000);
    Pump(); // nothing to deliver, and nothing crashes
    // Destroying the window removed its timers, and the stale handle now refuses new ones with 0.
    EXPECT_FALSE(KillTimer(hwnd, 7));
    EXPECT_EQ(SetTimer(hwnd, 7, 10), 0u);
}

TEST(Timers, ABlockedLoopWakesWhenTheClockIsAdvanced) {
    ManualClock clock;
    ScopedClock installed(clock);
    std::promise<HWND> created;
    Event ticked;
    struct Ticker : Window {
        Event& Ticked;
        explicit Ticker(Event& ticked) : Window("CTicker"), Ticked(ticked) {
            CreateEx(CreateParams{"", WS_POPUP, {}, {}, 0});
        }
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_TIMER)
                Ticked.Set();
            return Window::WindowProc(message, wParam, lParam);
        }
    };
    FunctionThread loop([&] {
        Ticker ticker(ticked);
        // The timer is set before created is fulfilled, so the advance below cannot come before
        // the timer exists.
        SetTimer(ticker.GetSafeHwnd(), 102, 120'000);
        created.set_value(ticker.GetSafeHwnd());
        return RunMessageLoop();
    });
    loop.Start();
    created.get_future().wait();
    // The loop thread is blocked waiting for messages; advancing 120 s must wake it and deliver
    // WM_TIMER, which sets ticked.
    AdvanceWhenWaiting(clock, 120'000);
    EXPECT_TRUE(ticked.Wait());
}

TEST(Events, TimeOutsFollowTheManualClock) {
    ManualClock clock;
    ScopedClock installed(clock);
    Event stop;
    auto waited = std::async(std::launch::async, [&] { return stop.Wait(3000); });
    // After 2999 of 3000 ms the wait is still pending; the last millisecond ends it with false.
    AdvanceWhenWaiting(clock, 2999);
    EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    AdvanceWhenWaiting(clock, 1);
    EXPECT_FALSE(waited.get());

    auto signalled = std::async(std::launch::async, [&] { return stop.Wait(3000); });
    while (clock.WaitingThreads() == 0)
        std::this_thread::yield();
    // Set while the wait is under way, it returns true before its time-out, without any advance.
    stop.Set();
    EXPECT_TRUE(signalled.get());
}

} // namespace
