#pragma once
// The end of the process. Like the system's platform, the process ends with its other threads still
// running: nothing waits for them or destroys what they use.
#include <string_view>

namespace plat {

// Logs "process end CODE", flushes standard output and error, and ends the process at once.
[[noreturn]] void ExitProcess(int exitCode);

} // namespace plat
