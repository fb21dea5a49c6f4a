#include "platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <vector>

namespace plat {
namespace {

std::atomic<const Clock*> Installed{nullptr};

const RealClock& TheRealClock() {
    static const RealClock clock;
    return clock;
}

} // namespace

Millis RealClock::Now() const {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<Millis>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

WallMillis RealClock::WallTime() const {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

void RealClock::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                          Millis deadline) const {
    if (deadline == std::numeric_limits<Millis>::max()) {
        cv.wait(lock);
        return;
    }
    cv.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadline)));
}

// A waiter registers itself (under Mutex, while still holding its own lock) before it sleeps, and
// Advance notifies it while holding the waiter's lock, so no advance can slip between the waiter's
// check of the time and its sleep. `Busy` keeps a waiter's entry alive while Advance uses it.
struct ManualClock::Waiter {
    std::condition_variable* Cv;
    std::mutex* Lock;
    int Busy = 0;
};

ManualClock::ManualClock(Millis start, WallMillis wallStart) : NowMs(start), Wall(wallStart) {}

Millis ManualClock::Now() const {
    std::lock_guard guard(Mutex);
    return NowMs;
}

WallMillis ManualClock::WallTime() const {
    std::lock_guard guard(Mutex);
    return Wall;
}

void ManualClock::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                            Millis deadline) const {
    Waiter self{&cv, lock.mutex()};
    {
        std::lock_guard guard(Mutex);
        if (NowMs >= deadline)
            return;
        Waiters.push_back(&self);
    }
    cv.wait(lock);
    lock.unlock(); // Advance may be about to take it to notify us
    {
        std::unique_lock guard(Mutex);
        Waiters.erase(std::find(Waiters.begin(), Waiters.end(), &self));
        NotBusy.wait(guard, [&] { return self.Busy == 0; });
    }
    lock.lock();
}

void ManualClock::Advance(Millis by) {
    std::vector<Waiter*> woken;
    {
        std::lock_guard guard(Mutex);
        NowMs += by;
        Wall += static_cast<WallMillis>(by);
        woken = Waiters;
        for (Waiter* waiter : woken)
            ++waiter->Busy;
    }
    for (Waiter* waiter : woken) {
        std::lock_guard guard(*waiter->Lock);
        waiter->Cv->notify_all();
    }
    {
        std::lock_guard guard(Mutex);
        for (Waiter* waiter : woken)
            --waiter->Busy;
    }
    NotBusy.notify_all();
}

void ManualClock::SetWallTime(WallMillis wall) {
    std::lock_guard guard(Mutex);
    Wall = wall;
}

std::size_t ManualClock::WaitingThreads() const {
    std::lock_guard guard(Mutex);
    return Waiters.size();
}

const Clock& GetClock() {
    const Clock* clock = Installed.load();
    return clock ? *clock : TheRealClock();
}

void InstallClock(const Clock* clock) {
    Installed.store(clock);
}

} // namespace plat
