#pragma once
// CBaseThread: a worker thread with a stop event, the base of the update engines. Start clears the
// event, the thread runs the work (Run) and sets the event again when the work returns; Stop sets it
// from outside to ask the work to end, and the work asks StopRequested(0) between its steps.
//
// Threads: Start, Stop and WaitFinished are called by the thread that owns the object; Run runs on
// the worker. The object does not delete itself when the thread ends. A derived class calls Stop in
// its own destructor, as the work it runs is its own.
#include "platform/Event.h"
#include "platform/Thread.h"

#include <cstdint>

class CBaseThread : protected plat::Thread {
public:
    CBaseThread() = default;
    // Stop(3000).
    ~CBaseThread() override;
    CBaseThread(const CBaseThread&) = delete;
    CBaseThread& operator=(const CBaseThread&) = delete;

    // Creates and starts the thread; false when it cannot be made or was started before.
    virtual bool Start();
    // 0 when no thread was ever started. Otherwise sets the stop event and, with a time-out of 0,
    // returns 259 (still running) at once; else waits up to `timeoutMs` and returns the thread's exit
    // code, or -1 after letting a thread that did not end run on unjoined (it must then touch nothing
    // of the object).
    virtual int Stop(std::uint32_t timeoutMs);
    // True when the thread has ended within the time-out.
    virtual bool WaitFinished(std::uint32_t timeoutMs);
    // True when the stop event is set within the time-out; the work asks with 0.
    virtual bool StopRequested(std::uint32_t timeoutMs);

    static constexpr int StillActive = 259;

protected:
    // The work, on the worker thread; its result is the thread's exit code.
    int Run() override = 0;

private:
    int ExitInstance(int runResult) override;

    plat::Event StopEvent{plat::Event::Reset::Manual};
    bool Started = false; // owner's thread only
    bool Abandoned = false;
};
