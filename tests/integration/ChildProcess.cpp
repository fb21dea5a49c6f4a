/*
 * Starts a program with posix_spawn, with piped standard input and output and standard error
 * appended to a log file, then a reader thread splits the output into lines under Mutex and wakes
 * waiters through Changed. WaitForLine and WaitForExit sleep on Changed until the lines or the
 * end-of-output flag answer them or a deadline on the plat clock passes. WaitForExit reaps only
 * once output has ended, and the destructor closes the input, kills the whole process group unless
 * already reaped, and joins the reader.
 */
#include "tests/integration/ChildProcess.h"

#include "platform/Clock.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& environment,
                           const std::filesystem::path& errorLog) {
    int in[2], out[2];
    // O_CLOEXEC keeps these ends out of other children; the dup2 actions give descriptors 0 and 1
    // without the flag, so the child still has them.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, in[0], 0);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_addopen(&files, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group id of 0 makes the child lead a new group numbered by its pid, so kill(-Pid) reaches
    // its descendants; signals the test ignores or blocks are reset to default and unblocked for
    // the child.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);

    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::size_t equals = entry.find('=');
        if (equals != std::string::npos)
            merged[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    // The caller's entries replace inherited ones of the same name; inherited entries without '='
    // are dropped.
    for (const auto& [key, value] : environment)
        merged[key] = value;
    std::vector<std::string> entries;
    for (const auto& [key, value] : merged)
        entries.push_back(key + "=" + value);
    std::vector<char*> envp, args;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // Copied so args can point at mutable buffers; copy and entries live until posix_spawn
    // returns.
    std::vector<std::string> copy(argv);
    for (std::string& arg : copy)
        args.push_back(arg.data());
    args.push_back(nullptr);

    // posix_spawn does no PATH search, so argv[0] needs a path; it returns an error number, hence
    // strerror(spawned).
    const int spawned = ::posix_spawn(&Pid, args[0], &files, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(in[1]);
        ::close(out[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
    }
    Input = in[1];
    // Started last, after Input is set.
    Reader = std::thread([this, fd = out[0]] { ReadOutput(fd); });
}

ChildProcess::~ChildProcess() {
    CloseInput();
    if (!Reaped) {
        ::kill(-Pid, SIGKILL);
        int status = 0;
        ::waitpid(Pid, &status, 0);
    }
    Reader.join();
}

void ChildProcess::CloseInput() {
    if (Input >= 0)
        ::close(Input);
    Input = -1;
}

void ChildProcess::ReadOutput(int fd) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // Interrupted reads are retried; end of file or any other error ends the loop.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        std::lock_guard lock(Mutex);
        // Only complete lines are published; a partial line waits in pending for more bytes.
        while ((end = pending.find('\n')) != std::string::npos) {
            Output.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
        Changed.notify_all();
    }
    ::close(fd);
    std::lock_guard lock(Mutex);
    // A last line without a newline is kept as well.
    if (!pending.empty())
        Output.push_back(pending);
    OutputEnded = true;
    Changed.notify_all();
}

std::optional<std::size_t> ChildProcess::WaitForLine(const std::regex& pattern, std::uint32_t timeoutMs,
                                                     std::size_t from) {
    // Real time: <chrono> does not compile with the GBK execution character set.
    const plat::Millis deadline = plat::ClockNow() + timeoutMs;
    std::unique_lock lock(Mutex);
    for (std::size_t next = from;;) {
        // Lines already read are searched before OutputEnded is checked, so a match in the final
        // output is still returned; a caller resumes after a match by passing its index + 1.
        for (; next < Output.size(); ++next) {
            if (std::regex_search(Output[next], pattern))
                return next;
        }
        if (OutputEnded || plat::ClockNow() >= deadline)
            return std::nullopt;
        // Woken by each read or by the deadline; the loop rechecks both.
        plat::GetClock().WaitUntil(Changed, lock, deadline);
    }
}

std::vector<std::string> ChildProcess::Lines() const {
    std::lock_guard lock(Mutex);
    return Output;
}

std::optional<int> ChildProcess::WaitForExit(std::uint32_t timeoutMs) {
    const plat::Millis deadline = plat::ClockNow() + timeoutMs;
    {
        // The program's end closes its output; a program that hands its output on may keep it open,
        // but ours do not.
        std::unique_lock lock(Mutex);
        // Only the wait for end of output is bounded; the waitpid below blocks until the process
        // ends.
        while (!OutputEnded) {
            if (plat::ClockNow() >= deadline)
                return std::nullopt;
            plat::GetClock().WaitUntil(Changed, lock, deadline);
        }
    }
    if (!Reaped) {
        int status = 0;
        // On failure Reaped stays false and ExitCode empty; a signal death also leaves ExitCode
        // empty, and later calls return the cached value.
        if (::waitpid(Pid, &status, 0) == Pid) {
            Reaped = true;
            if (WIFEXITED(status))
                ExitCode = WEXITSTATUS(status);
        }
    }
    return ExitCode;
}
