#pragma once
// Runs the calling thread's message loop until `done` holds, a quit arrives, or `timeoutMs` of real
// time pass (whatever clock is installed: a test on the manual clock still cannot hang).
#include "platform/Message.h"
#include "platform/MessageLoop.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testsupport {

inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    // Thread message; wParam: the number of the pump whose time is up.
    constexpr plat::UINT WM_PUMP_TIMEOUT = plat::WM_USER + 901;
    if (done())
        return true;
    plat::Msg msg;
    while (plat::PeekMessage(msg)) {
        plat::DispatchMessage(msg);
        if (done())
            return true;
    }
    static std::atomic<plat::WPARAM> pumps{0};
    const plat::WPARAM number = ++pumps;
    const plat::ThreadId self = plat::CurrentThreadId();
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false; // guarded by mutex
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!finishedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return finished; }))
            plat::PostThreadMessage(self, WM_PUMP_TIMEOUT, number, 0);
    });
    bool result = false;
    while (plat::GetMessage(msg)) {
        if (!msg.Hwnd && msg.Message == WM_PUMP_TIMEOUT) {
            if (msg.WParam == number)
                break;
            continue; // a late one of an earlier pump
        }
        plat::DispatchMessage(msg);
        if (done()) {
            result = true;
            break;
        }
    }
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    finishedChanged.notify_all();
    watchdog.join();
    return result;
}

} // namespace testsupport
