/*
 * Runs a Thread object's InitInstance, Run and ExitInstance on a std::thread and settles its end
 * with the owner. Start blocks until the new thread has its queue and has stored the queue's id.
 * Body then runs the virtuals and, under the shared mutex, either stores the exit code and sets
 * Ended, or, once Detach has been called, only ends the queue. The lambda's copy of the shared_ptr
 * keeps Shared alive after the object is gone.
 */
#include "platform/Thread.h"

#include "platform/MessageLoop.h"
#include "platform/ThreadQueue.h"

namespace plat {

// What the OS thread shares with its object; the thread keeps it alive after a Detach.
struct Thread::Shared {
    std::mutex Mutex; // guards Detached, and the object's use after Run while not detached
    bool Detached = false;
};

Thread::Thread() : State(std::make_shared<Shared>()) {}

Thread::~Thread() {
    if (Os.joinable())
        QuitAndJoin();
}

bool Thread::Start() {
    if (Os.joinable())
        return false;
    // `started` lives on Start's stack; the Wait below keeps it alive until the new thread has
    // signalled it.
    Event started(Event::Reset::Manual);
    try {
        Os = std::thread([this, &started, shared = State] {
            QueueId.store(detail::CurrentQueue()->Id);
            started.Set();
            Body(shared);
        });
    } catch (const std::system_error&) {
        return false;
    }
    started.Wait();
    return true;
}

void Thread::Body(const std::shared_ptr<Shared>& shared) {
    const int runResult = InitInstance() ? Run() : -1;
    // The lock orders Body against Detach: either Detach came first and the object is left alone,
    // or Detach waits until the exit code is stored.
    std::lock_guard lock(shared->Mutex);
    if (shared->Detached) {
        detail::EndCurrentQueue();
        return; // the object may be gone
    }
    Code.store(ExitInstance(runResult));
    // The queue ends before Ended is set, so posts already fail by the time a waiter sees the end.
    detail::EndCurrentQueue();
    Ended.Set();
}

bool Thread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return plat::PostThreadMessage(Id(), message, wParam, lParam);
}

bool Thread::WaitForEnd(std::uint32_t timeoutMs) {
    return Ended.Wait(timeoutMs);
}

bool Thread::Running() const {
    return Os.joinable() && !Ended.IsSet();
}

void Thread::QuitAndJoin(int exitCode) {
    if (!Os.joinable())
        return;
    // The join returns only once Run returns, so a Run that ignores WM_QUIT keeps the caller
    // waiting.
    PostThreadMessage(WM_QUIT, static_cast<WPARAM>(exitCode));
    Os.join();
}

void Thread::Detach() {
    std::lock_guard lock(State->Mutex);
    State->Detached = true;
    if (Os.joinable())
        Os.detach();
}

int Thread::RunMessageLoopOnThread() {
    return RunMessageLoop();
}

FunctionThread::~FunctionThread() {
    QuitAndJoin();
}

} // namespace plat
