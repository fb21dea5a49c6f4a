#pragma once
// A user-interface or worker thread with a message queue, in the shape of the system's thread
// objects: InitInstance runs first on the new thread; when it succeeds Run (by default the message
// loop) follows; ExitInstance runs last and gives the exit code. The thread's windows belong to it.
#include "platform/Event.h"
#include "platform/Message.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace plat {

class Thread {
public:
    Thread();
    // Ends a thread still running by posting WM_QUIT to it and joining; a detached thread is left alone.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the OS thread. The thread's queue exists before Start returns, so messages can be posted
    // to Id() at once.
    bool Start();

    ThreadId Id() const { return QueueId.load(); }
    bool PostThreadMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Waits until the thread has ended; false when `timeoutMs` passed first (plat::Clock time).
    bool WaitForEnd(std::uint32_t timeoutMs = Infinite);
    bool Running() const;
    int ExitCode() const { return Code.load(); }

    // Posts WM_QUIT and waits for the end. Derived classes whose virtuals the thread still runs call
    // it in their own destructor.
    void QuitAndJoin(int exitCode = 0);

    // Lets the thread run on unjoined (the system's "end it by force" when a worker does not stop:
    // the object may then be deleted; the thread must not touch it afterwards).
    void Detach();

protected:
    virtual bool InitInstance() { return true; }
    virtual int Run() { return RunMessageLoopOnThread(); }
    // Gets the code from Run (or -1 when InitInstance failed) and returns the thread's exit code.
    virtual int ExitInstance(int runResult) { return runResult; }

    static int RunMessageLoopOnThread();

private:
    struct Shared;
    void Body(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> State;
    std::thread Os;
    std::atomic<ThreadId> QueueId{0};
    std::atomic<int> Code{0};
    Event Ended{Event::Reset::Manual};
};

// A thread that runs a function with a message queue of its own (for tests and small workers).
class FunctionThread final : public Thread {
public:
    explicit FunctionThread(std::function<int()> body) : Body(std::move(body)) {}
    ~FunctionThread() override;

protected:
    int Run() override { return Body(); }

private:
    std::function<int()> Body;
};

} // namespace plat
