#pragma once
// Where the platform gets its time: the tick count the system's timing rules use (milliseconds,
// 32 bits, wrapping), wall time, and the deadlines of timers and waits. Tests install a manual clock
// and advance it; every timer and every wait with a deadline then follows that clock, so a
// 300-second rule is tested without sleeping.
// <chrono> itself is not included: its "µs" literal does not exist in GBK, the execution character
// set, so the header does not compile here. Times are plain milliseconds.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace plat {

// Milliseconds on the installed clock's own monotonic scale; never wraps. Deadlines are in this unit.
using Millis = std::uint64_t;
// Wall time: milliseconds since 1970-01-01 00:00 UTC.
using WallMillis = std::int64_t;

class Clock {
public:
    virtual ~Clock() = default;

    virtual Millis Now() const = 0; // monotonic, never wraps
    virtual WallMillis WallTime() const = 0;

    // The low 32 bits of Now(): what the system calls the tick count. Wraps after 49.7 days.
    std::uint32_t TickCount() const { return static_cast<std::uint32_t>(Now()); }

    // Blocks on `cv` (whose mutex `lock` holds) until notified or until Now() reaches `deadline`.
    // May return early (the caller checks its condition again). A manual clock wakes every waiter when
    // it is advanced, so deadlines pass without real time passing.
    virtual void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                           Millis deadline) const = 0;
};

// The system's clocks: CLOCK_MONOTONIC milliseconds (the tick count counts from boot) and the real
// wall time.
class RealClock final : public Clock {
public:
    Millis Now() const override;
    WallMillis WallTime() const override;
    void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                   Millis deadline) const override;
};

// A clock that moves only when told. Thread-safe. It may start just below the 32-bit wrap
// (e.g. start = 0xFFFFF000) to test what happens when the tick count wraps.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Millis start = 1'000'000, WallMillis wallStart = 1'700'000'000'000);

    Millis Now() const override;
    WallMillis WallTime() const override;
    void WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                   Millis deadline) const override;

    // Moves both scales forward and wakes every thread that waits for a deadline or a timer.
    void Advance(Millis by);
    void SetWallTime(WallMillis wall);

    // How many threads wait on this clock now (a test advances once the thread it drives is waiting).
    std::size_t WaitingThreads() const;

private:
    struct Waiter;
    mutable std::mutex Mutex; // guards NowMs, Wall and Waiters
    mutable std::condition_variable NotBusy;
    mutable std::vector<Waiter*> Waiters;
    Millis NowMs;
    WallMillis Wall;
};

// The process-wide clock: a RealClock unless one was installed. Install before starting threads
// that wait on it; the installed clock must outlive its installation.
const Clock& GetClock();
void InstallClock(const Clock* clock); // nullptr restores the real clock

// Installs a clock for the life of a scope (tests).
class ScopedClock {
public:
    explicit ScopedClock(const Clock& clock) { InstallClock(&clock); }
    ~ScopedClock() { InstallClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

// Shorthands for the installed clock.
inline std::uint32_t GetTickCount() {
    return GetClock().TickCount();
}
inline Millis ClockNow() {
    return GetClock().Now();
}

} // namespace plat
