/*
 * Keeps one message queue per thread. A thread_local holder creates each queue on first use, and a
 * registry lists it by id so other threads can find it. Posts, sent calls and timers share each
 * queue's mutex. Next serves sent calls first, then posted items, then the earliest due timer, and
 * otherwise sleeps on the clock. A sender sleeps in WaitFor on its own queue and keeps handling
 * calls sent to it until Complete wakes it. End completes waiting senders with 0 and drops the
 * rest.
 */
#include "platform/ThreadQueue.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <unordered_map>

namespace plat::detail {
namespace {

std::mutex RegistryMutex; // guards Registry
// The registry holds weak_ptrs, so it never keeps a queue alive on its own.
std::unordered_map<ThreadId, std::weak_ptr<ThreadQueue>> Registry;
// Ids start at 1, so 0, the id a Thread reports before Start, never names a queue.
std::atomic<ThreadId> NextThreadId{1};

void Unregister(ThreadId id) {
    std::lock_guard lock(RegistryMutex);
    Registry.erase(id);
}

// Owns the calling thread's queue; ends it when the thread ends.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> Queue;
    // Runs at thread exit, so a thread that never called EndCurrentQueue still fails later posts
    // and releases its senders. A second End finds everything already empty.
    ~QueueHolder() {
        if (Queue) {
            Queue->End();
            Unregister(Queue->Id);
        }
    }
};
thread_local QueueHolder Holder;

} // namespace

// Done is set under the sender's mutex because WaitFor tests it while holding that mutex. The
// notify after unlocking then wakes the sender.
void Complete(const std::shared_ptr<SentCall>& call, LRESULT result) {
    {
        std::lock_guard lock(call->Sender->Mutex);
        call->Result = result;
        call->Done = true;
    }
    call->Sender->Wake.notify_all();
}

bool ThreadQueue::Post(const Msg& msg, Task work) {
    {
        std::lock_guard lock(Mutex);
        if (Ended)
            return false;
        PostedMessages.push_back(Posted{msg, std::move(work)});
    }
    Wake.notify_all();
    return true;
}

bool ThreadQueue::Receive(const std::shared_ptr<SentCall>& call) {
    {
        std::lock_guard lock(Mutex);
        if (Ended)
            return false;
        Incoming.push_back(call);
    }
    Wake.notify_all();
    return true;
}

void ThreadQueue::Handle(const std::shared_ptr<SentCall>& call) {
    // SendDepth counts nested sent calls, including those handled from inside WaitFor, for
    // InSendMessage.
    ++SendDepth;
    LRESULT result = 0;
    // A task always yields 0; only a message delivered to a window procedure gives a result.
    if (call->Work)
        call->Work();
    else
        result = CallWindowProcedure(call->Message.Hwnd, call->Message.Message, call->Message.WParam,
                                     call->Message.LParam);
    --SendDepth;
    Complete(call, result);
}

bool ThreadQueue::Next(Msg& msg, bool wait) {
    std::unique_lock lock(Mutex);
    for (;;) {
        if (!Incoming.empty()) {
            auto call = std::move(Incoming.front());
            Incoming.pop_front();
            // The lock is released while handling, so the handler can post, send or set timers on
            // this queue without deadlocking.
            lock.unlock();
            Handle(call);
            lock.lock();
            continue;
        }
        if (!PostedMessages.empty()) {
            Posted posted = std::move(PostedMessages.front());
            PostedMessages.pop_front();
            // A task is run with the lock released and reported as an empty Msg. The unlocked
            // unique_lock then just goes out of scope.
            if (posted.Work) {
                lock.unlock();
                posted.Work();
                msg = Msg{};
                return true;
            }
            msg = posted.Message;
            return true;
        }
        const Millis now = GetClock().Now();
        auto earliest = std::min_element(Timers.begin(), Timers.end(),
                                         [](const Timer& a, const Timer& b) { return a.Due < b.Due; });
        // Example: period 100, due 1000, now 1350 gives one WM_TIMER and the next due time 1450;
        // the missed ticks are not delivered.
        if (earliest != Timers.end() && earliest->Due <= now) {
            // One tick however late we are: the next one is a whole period from now.
            earliest->Due = now + earliest->Period;
            msg = Msg{earliest->Hwnd, WM_TIMER, earliest->Id, 0};
            return true;
        }
        if (!wait)
            return false;
        // With no timers it sleeps with no deadline until Wake is notified.
        const Millis deadline = earliest != Timers.end() ? earliest->Due : std::numeric_limits<Millis>::max();
        GetClock().WaitUntil(Wake, lock, deadline);
    }
}

void ThreadQueue::WaitFor(const std::shared_ptr<SentCall>& call) {
    std::unique_lock lock(Mutex);
    // Only sent calls are served while waiting; posted messages and timers stay queued until the
    // loop resumes.
    while (!call->Done) {
        if (!Incoming.empty()) {
            auto incoming = std::move(Incoming.front());
            Incoming.pop_front();
            lock.unlock();
            Handle(incoming);
            lock.lock();
            continue;
        }
        Wake.wait(lock);
    }
}

void ThreadQueue::SetTimer(HWND hwnd, UINT id, std::uint32_t periodMs) {
    // A period of 0 becomes 1.
    const std::uint32_t period = std::max<std::uint32_t>(periodMs, 1);
    const Millis due = GetClock().Now() + period;
    {
        std::lock_guard lock(Mutex);
        auto found = std::find_if(Timers.begin(), Timers.end(),
                                  [&](const Timer& t) { return t.Hwnd == hwnd && t.Id == id; });
        if (found != Timers.end()) {
            found->Period = period;
            found->Due = due;
        } else {
            Timers.push_back(Timer{hwnd, id, period, due});
        }
    }
    // Wakes a sleeping Next so it recomputes its deadline for the new or changed timer.
    Wake.notify_all();
}

bool ThreadQueue::KillTimer(HWND hwnd, UINT id) {
    // No wake is needed: a sleeper whose deadline was a removed timer wakes, finds nothing due and
    // sleeps again.
    std::lock_guard lock(Mutex);
    auto found = std::find_if(Timers.begin(), Timers.end(),
                              [&](const Timer& t) { return t.Hwnd == hwnd && t.Id == id; });
    if (found == Timers.end())
        return false;
    Timers.erase(found);
    return true;
}

void ThreadQueue::KillTimers(HWND hwnd) {
    std::lock_guard lock(Mutex);
    std::erase_if(Timers, [&](const Timer& t) { return t.Hwnd == hwnd; });
}

void ThreadQueue::End() {
    std::deque<std::shared_ptr<SentCall>> waiting;
    {
        std::lock_guard lock(Mutex);
        Ended = true;
        // Pending calls are swapped out under the lock and completed after it, because Complete
        // takes each sender's own mutex.
        waiting.swap(Incoming);
        PostedMessages.clear();
        Timers.clear();
    }
    for (const auto& call : waiting)
        Complete(call, 0);
}

std::shared_ptr<ThreadQueue> CurrentQueue() {
    if (!Holder.Queue) {
        Holder.Queue = std::make_shared<ThreadQueue>(NextThreadId.fetch_add(1));
        std::lock_guard lock(RegistryMutex);
        Registry[Holder.Queue->Id] = Holder.Queue;
    }
    return Holder.Queue;
}

std::shared_ptr<ThreadQueue> FindQueue(ThreadId id) {
    std::lock_guard lock(RegistryMutex);
    auto found = Registry.find(id);
    // An expired registry entry also gives nullptr.
    return found == Registry.end() ? nullptr : found->second.lock();
}

void EndCurrentQueue() {
    if (Holder.Queue) {
        Holder.Queue->End();
        Unregister(Holder.Queue->Id);
    }
}

LRESULT SendToThread(ThreadId owner, const Msg& msg, Task work) {
    auto self = CurrentQueue();
    // On the owner's own thread the work runs directly, since waiting on its own queue would never
    // return.
    if (owner == self->Id) {
        if (work) {
            work();
            return 0;
        }
        return CallWindowProcedure(msg.Hwnd, msg.Message, msg.WParam, msg.LParam);
    }
    auto target = FindQueue(owner);
    // An unknown or ended thread gives 0 without waiting.
    if (!target)
        return 0;
    // The call keeps the sender's queue alive so Complete can always reach its mutex and condition
    // variable.
    auto call = std::make_shared<SentCall>(SentCall{msg, std::move(work), 0, false, self});
    if (!target->Receive(call))
        return 0;
    self->WaitFor(call);
    return call->Result;
}

} // namespace plat::detail
