#include "update/BaseThread.h"

CBaseThread::~CBaseThread() {
    Stop(3000);
}

bool CBaseThread::Start() {
    if (Started)
        return false;
    // Cleared before the thread runs, so that a Stop right after Start is not lost.
    StopEvent.ResetEvent();
    if (!plat::Thread::Start())
        return false;
    Started = true;
    return true;
}

int CBaseThread::Stop(std::uint32_t timeoutMs) {
    if (!Started)
        return 0;
    StopEvent.Set();
    if (Abandoned)
        return -1;
    if (timeoutMs == 0)
        return Running() ? StillActive : ExitCode();
    if (!WaitForEnd(timeoutMs)) {
        // The system ends such a thread by force; here it is left to finish on its own.
        Abandoned = true;
        Detach();
        return -1;
    }
    QuitAndJoin(); // joins the ended thread
    return ExitCode();
}

bool CBaseThread::WaitFinished(std::uint32_t timeoutMs) {
    return Started && !Abandoned && WaitForEnd(timeoutMs);
}

bool CBaseThread::StopRequested(std::uint32_t timeoutMs) {
    return StopEvent.Wait(timeoutMs);
}

int CBaseThread::ExitInstance(int runResult) {
    StopEvent.Set();
    return runResult;
}
