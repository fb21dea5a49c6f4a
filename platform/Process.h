#pragma once
// The end of the process. Like the system's platform, the process ends with its other threads still
// running: nothing waits for them or destroys what they use.

namespace plat {

// Logs "process end CODE", flushes standard output and error, and ends the process at once. When
// two threads end it at the same time, the first one's code counts.
[[noreturn]] void ExitProcess(int exitCode);

} // namespace plat
