#pragma once
// Inside the platform: the message queue of one thread. Not for product code (use MessageLoop.h).
//
// Each queue has one mutex and one condition variable; the thread that owns the queue is the only
// one that sleeps on it. Posting, sending, setting timers and ending lock it briefly and wake that
// thread. A call sent from another thread is completed under the *sender's* queue mutex, so the
// sender, sleeping on its own queue, also wakes for calls sent to it while it waits.
#include "platform/Clock.h"
#include "platform/Message.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::detail {

using Task = std::function<void()>;

class ThreadQueue;

struct SentCall {
    Msg Message;
    Task Work; // run instead of delivering Message, when set
    LRESULT Result = 0;
    bool Done = false; // guarded by Sender->Mutex
    std::shared_ptr<ThreadQueue> Sender;
};

class ThreadQueue {
public:
    explicit ThreadQueue(ThreadId id) : Id(id) {}

    const ThreadId Id;

    // False once the thread has ended. A task runs on the thread in the place of a posted message.
    bool Post(const Msg& msg, Task work = {});

    // The next message for the thread's loop. Calls sent to the thread are handled on the way; a
    // posted task is run and reported as WM_NULL. With `wait` false, returns false when nothing is
    // ready.
    bool Next(Msg& msg, bool wait);

    // Blocks the calling thread (whose queue this is) until `call` is done, handling calls sent to it.
    void WaitFor(const std::shared_ptr<SentCall>& call);

    // Queues a call from another thread; false (and the call untouched) once the thread has ended.
    bool Receive(const std::shared_ptr<SentCall>& call);

    void SetTimer(HWND hwnd, UINT id, std::uint32_t periodMs);
    bool KillTimer(HWND hwnd, UINT id);
    void KillTimers(HWND hwnd);

    // The thread is ending: posts fail from now on and waiting senders get 0.
    void End();

    bool InSendMessage() const { return SendDepth > 0; } // owner thread only

private:
    struct Posted {
        Msg Message;
        Task Work;
    };
    struct Timer {
        HWND Hwnd;
        UINT Id;
        std::uint32_t Period;
        Millis Due;
    };

    void Handle(const std::shared_ptr<SentCall>& call);

    std::mutex Mutex; // guards everything below but SendDepth, and the Done flag of our own sent calls
    std::condition_variable Wake;
    std::deque<Posted> PostedMessages;
    std::deque<std::shared_ptr<SentCall>> Incoming;
    std::vector<Timer> Timers;
    bool Ended = false;
    int SendDepth = 0; // owner thread only

    friend void Complete(const std::shared_ptr<SentCall>& call, LRESULT result);
};

// The calling thread's queue, created on first use.
std::shared_ptr<ThreadQueue> CurrentQueue();
// A live thread's queue, or nullptr.
std::shared_ptr<ThreadQueue> FindQueue(ThreadId id);
// Ends the calling thread's queue now (plat::Thread does it before it reports its end).
void EndCurrentQueue();

// Runs `work` (or delivers `msg`) on thread `owner` and waits for it as SendMessage does. On the
// calling thread itself it runs directly. 0 when the thread has ended.
LRESULT SendToThread(ThreadId owner, const Msg& msg, Task work);

// Delivers a message to a window's procedure on the calling thread (defined with the windows).
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace plat::detail
