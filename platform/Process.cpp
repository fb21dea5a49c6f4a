#include "platform/Process.h"

#include "platform/EventLog.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace plat {

void ExitProcess(int exitCode) {
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        for (;;)
            pause(); // another thread is ending the process already
    }
    LogEvent("process end " + std::to_string(exitCode));
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(exitCode);
}

} // namespace plat
