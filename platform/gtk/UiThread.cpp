#include "platform/gtk/UiThread.h"

#include <future>
#include <gtk/gtk.h>

namespace plat::gtk {

void Mailbox::Post(Task task) {
    bool schedule = false;
    {
        std::lock_guard lock(Mutex);
        if (Closed)
            return; // the task is dropped here, releasing what it holds
        Tasks.push_back(std::move(task));
        schedule = !Scheduled;
        Scheduled = true;
    }
    // Attached from any thread; only the GTK thread's loop dispatches it.
    if (schedule)
        g_idle_add_full(G_PRIORITY_DEFAULT, &Mailbox::Drain, this, nullptr);
}

int Mailbox::Drain(void* self) {
    auto* box = static_cast<Mailbox*>(self);
    std::deque<Task> tasks;
    {
        std::lock_guard lock(box->Mutex);
        tasks.swap(box->Tasks);
        box->Scheduled = false;
    }
    for (auto& task : tasks)
        task();
    return G_SOURCE_REMOVE;
}

UiThread::~UiThread() {
    if (!Thread.joinable())
        return;
    if (IsCurrent()) {
        Thread.detach(); // torn down from inside its own loop: nothing left to wait for
        return;
    }
    Post([this] {
        if (Finish)
            Finish();
        gtk_main_quit();
    });
    Thread.join();
}

Status UiThread::Start(Task ready, Task finish) {
    Finish = std::move(finish);
    Thread = std::thread([this, ready = std::move(ready)] { Main(ready); });
    std::unique_lock lock(StartMutex);
    Started.wait(lock, [this] { return StartDone; });
    if (StartOk)
        return Ok{};
    lock.unlock();
    Thread.join();
    return Error{"the display cannot be opened"};
}

void UiThread::Main(const Task& ready) {
    // The process keeps its C locale: numbers are formatted the way the program expects.
    gtk_disable_setlocale();
    // Window positions and the notification-area icon need X11; Wayland only when there is no X.
    gdk_set_allowed_backends("x11,*");
    const bool opened = gtk_init_check(nullptr, nullptr);
    if (opened)
        ready();
    {
        std::lock_guard lock(StartMutex);
        StartDone = true;
        StartOk = opened;
    }
    Started.notify_all();
    if (opened)
        gtk_main();
    // The mailbox's drain holds a plain pointer: no drain may be left queued once the loop is gone.
    std::lock_guard lock(Queue->Mutex);
    Queue->Closed = true;
    Queue->Tasks.clear();
}

void UiThread::Call(const Task& task) {
    if (IsCurrent()) {
        task();
        return;
    }
    // The promise lives in the task: should the thread end first, dropping the task releases the wait.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    Post([&task, done] {
        task();
        done->set_value();
    });
    finished.wait();
}

} // namespace plat::gtk
