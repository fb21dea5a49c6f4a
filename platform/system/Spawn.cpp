#include "platform/system/Spawn.h"

#include "platform/system/UniqueFd.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plat::spawn {
namespace {

// Between fork and exec only async-signal-safe calls are made: everything else is prepared before.
[[noreturn]] void ReportAndExit(int reportFd, int error) {
    // If the parent cannot read this it has ended; nothing is left to tell.
    [[maybe_unused]] ssize_t written = ::write(reportFd, &error, sizeof error);
    ::_exit(127);
}

[[noreturn]] void BecomeProgram(const char* program, char* const* argv, const char* folder, int reportFd,
                                long maxFd) {
    if (::setsid() < 0)
        ReportAndExit(reportFd, errno);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &defaults, nullptr); // refused only for signals that cannot be changed
    if (*folder && ::chdir(folder) != 0)
        ReportAndExit(reportFd, errno);
    int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null < 0 || ::dup2(null, 0) < 0)
        ReportAndExit(reportFd, errno);
    // Close everything above standard error at the exec, the report pipe included.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        for (long fd = 3; fd < maxFd; ++fd)
            ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC); // EBADF for the unused ones
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(program, argv);
    ReportAndExit(reportFd, errno);
}

} // namespace

bool IsExecutableFile(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

std::optional<std::filesystem::path> FindInPath(std::string_view name) {
    const char* variable = std::getenv("PATH");
    std::string_view folders = variable ? variable : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        std::size_t end = folders.find(':');
        std::string_view folder = folders.substr(0, end);
        std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        if (IsExecutableFile(candidate))
            return candidate;
        if (end == std::string_view::npos)
            return std::nullopt;
        folders.remove_prefix(end + 1);
    }
}

Status StartDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::filesystem::path& directory) {
    std::string path = std::filesystem::absolute(program).string();
    std::vector<std::string> words{path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string folder = directory.string();
    long maxFd = ::sysconf(_SC_OPEN_MAX);
    if (maxFd < 0)
        maxFd = 1024;

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return Error{"cannot start " + path + ": " + std::strerror(errno)};
    UniqueFd reportRead(pipeFds[0]), reportWrite(pipeFds[1]);

    // No handler of ours may run in a child before it has reset them.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    pid_t middle = ::fork();
    if (middle == 0) {
        pid_t grandchild =
            ::_Fork(); // no fork handlers: they are not safe in the child of a threaded process
        if (grandchild < 0)
            ReportAndExit(reportWrite.Get(), errno);
        if (grandchild == 0)
            BecomeProgram(path.c_str(), argv.data(), folder.c_str(), reportWrite.Get(), maxFd);
        ::_exit(0);
    }
    int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (middle < 0)
        return Error{"cannot start " + path + ": " + std::strerror(forkError)};
    reportWrite.Reset();

    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        // ECHILD: someone else reaps our children (SIGCHLD ignored); the middle child is gone either way.
    }
    int childError = 0;
    ssize_t n;
    while ((n = ::read(reportRead.Get(), &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof childError))
        return Error{"cannot start " + path + ": " + std::strerror(childError)};
    return Ok{}; // the pipe closed without a word: the program is running
}

} // namespace plat::spawn
