#include "platform/Process.h"

#include "platform/EventLog.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace plat {

void ExitProcess(int exitCode) {
    LogEvent("process end " + std::to_string(exitCode));
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(exitCode);
}

} // namespace plat
