#pragma once
// A program the integration tests start: in a process group of its own, its standard input a pipe the
// test holds (programs that end with their input end when the test does), its standard output read
// line by line, its standard error kept in a file. Destruction kills the whole group and reaps it, so
// no process outlives its test.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class ChildProcess {
public:
    // Starts argv[0] with the arguments and the test's environment plus `environment`.
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                 const std::filesystem::path& errorLog);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The index of the first line from `from` on that matches (searched anywhere in the line),
    // waiting up to `timeoutMs` of real time for it. Nothing on time-out or when the output ends first.
    std::optional<std::size_t> WaitForLine(const std::regex& pattern, std::uint32_t timeoutMs,
                                           std::size_t from = 0);
    // Every line so far.
    std::vector<std::string> Lines() const;
    // Waits up to `timeoutMs` for the program to end; its exit code, or nothing (it still runs, or
    // was killed by a signal).
    std::optional<int> WaitForExit(std::uint32_t timeoutMs);
    // Closes the program's standard input.
    void CloseInput();

private:
    void ReadOutput(int fd);

    pid_t Pid = -1;
    int Input = -1;
    std::thread Reader;
    mutable std::mutex Mutex; // guards everything below
    std::condition_variable Changed;
    std::vector<std::string> Output;
    bool OutputEnded = false;
    std::optional<int> ExitCode;
    bool Reaped = false;
};
