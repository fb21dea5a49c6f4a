#pragma once
// The thread that runs GTK. Every GTK call happens on it; other threads hand it work through its
// mailbox. It never waits for another thread; other threads may wait for it (Call).
#include "platform/Expected.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace plat::gtk {

using Task = std::function<void()>;

// Where work for the GTK thread is queued. Shared, so that work posted late (after the thread has
// ended) is dropped instead of reaching a thread that is gone.
class Mailbox {
public:
    // Queues work; tasks run in the order they were posted. Any thread; never waits.
    void Post(Task task);

private:
    friend class UiThread;
    static int Drain(void* self);

    std::mutex Mutex; // guards everything below
    std::deque<Task> Tasks;
    bool Scheduled = false; // a drain is queued in GTK's loop
    bool Closed = false;    // the GTK thread has ended: posts are dropped
};

class UiThread {
public:
    UiThread() = default;
    ~UiThread(); // runs `finish`, ends GTK's loop and joins the thread
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    // Starts the thread, which opens the display and runs `ready` before GTK's loop, and `finish`
    // when the thread is stopped; an error when the display cannot be opened.
    Status Start(Task ready, Task finish);

    const std::shared_ptr<Mailbox>& Box() const { return Queue; }
    void Post(Task task) { Queue->Post(std::move(task)); }
    // Runs work on the GTK thread and waits for it (directly when called there).
    void Call(const Task& task);
    bool IsCurrent() const { return std::this_thread::get_id() == Thread.get_id(); }

private:
    void Main(const Task& ready);

    std::shared_ptr<Mailbox> Queue = std::make_shared<Mailbox>();
    std::thread Thread;
    Task Finish;
    std::mutex StartMutex; // guards StartDone and StartOk
    std::condition_variable Started;
    bool StartDone = false;
    bool StartOk = false;
};

} // namespace plat::gtk
