/*
 * All events share one mutex and condition variable. Set changes the flag under the mutex and
 * wakes every waiter. WaitAny loops over the listed events, sleeping through the installed clock's
 * WaitUntil until one is set or the deadline passes.
 */
#include "platform/Event.h"

#include <condition_variable>
#include <limits>
#include <mutex>

namespace plat {
namespace {

std::mutex EventsMutex; // guards every Event's Signalled
std::condition_variable EventsChanged;

// Example: Now() 1000 and a 500 ms time-out give deadline 1500. Infinite becomes the largest
// value, which the real clock waits on with no limit.
Millis DeadlineAfter(std::uint32_t timeoutMs) {
    if (timeoutMs == Infinite)
        return std::numeric_limits<Millis>::max();
    return GetClock().Now() + timeoutMs;
}

} // namespace

Event::Event(Reset reset, bool initiallySet) : Mode(reset), Signalled(initiallySet) {}

void Event::Set() {
    {
        std::lock_guard lock(EventsMutex);
        Signalled = true;
    }
    EventsChanged.notify_all();
}

void Event::ResetEvent() {
    std::lock_guard lock(EventsMutex);
    Signalled = false;
}

bool Event::IsSet() const {
    std::lock_guard lock(EventsMutex);
    return Signalled;
}

bool Event::Wait(std::uint32_t timeoutMs) {
    return WaitAny({this}, timeoutMs) == 0;
}

int Event::WaitAny(std::initializer_list<Event*> events, std::uint32_t timeoutMs) {
    const Millis deadline = DeadlineAfter(timeoutMs);
    std::unique_lock lock(EventsMutex);
    for (;;) {
        int index = 0;
        for (Event* event : events) {
            // The first set event in list order wins, and an auto-reset one is cleared here.
            if (event->Signalled) {
                if (event->Mode == Reset::Auto)
                    event->Signalled = false;
                return index;
            }
            ++index;
        }
        if (GetClock().Now() >= deadline)
            return -1;
        GetClock().WaitUntil(EventsChanged, lock, deadline);
    }
}

} // namespace plat
