#pragma once
// Events to wait on, as the system uses them between threads (a thread's "ended" and "login done"
// events, a worker's stop event). Waits with a time-out follow the installed plat::Clock.
#include "platform/Clock.h"

#include <cstdint>
#include <initializer_list>

namespace plat {

inline constexpr std::uint32_t Infinite = 0xFFFFFFFF;

class Event {
public:
    enum class Reset { Auto, Manual };
    explicit Event(Reset reset = Reset::Auto, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void ResetEvent();
    bool IsSet() const;

    // True when the event was set within `timeoutMs` (Infinite: no limit). An auto-reset event is
    // reset by the wait that sees it.
    bool Wait(std::uint32_t timeoutMs = Infinite);

    // Waits for the first of several events; returns its index, or -1 on time-out. Only the event
    // reported is reset (when auto-reset).
    static int WaitAny(std::initializer_list<Event*> events, std::uint32_t timeoutMs = Infinite);

private:
    // All events share one mutex and condition variable (Event.cpp): they are few and set rarely,
    // and a wait on several of them needs one place to sleep.
    const Reset Mode;
    bool Signalled; // guarded by the shared events mutex
};

} // namespace plat
