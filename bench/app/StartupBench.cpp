// How long a person waits for the login window: from starting `quillon` until the headless event log
// says the login dialog is shown, beside the bare start of the same executable (it prints its usage
// and ends), measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double Seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A program folder of its own, with the least configuration the login dialog reads, and settings and
// the single-instance lock kept out of the user's.
struct ProgramFolder {
    ProgramFolder() {
        char pattern[] = "/tmp/quillon-startup-XXXXXX";
        Root = mkdtemp(pattern);
        std::filesystem::create_directories(Root / "program");
        std::filesystem::create_directories(Root / "config");
        std::filesystem::create_directories(Root / "run");
        std::filesystem::permissions(Root / "run", std::filesystem::perms::owner_all);
        std::filesystem::copy_file(QUILLON_CLIENT, Root / "program" / "quillon");
        std::ofstream(Root / "program" / "config.xml")
            << "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<Settings><Server><Item "
               "Port=\"9\">127.0.0.1</Item>"
               "</Server><Domain>http://127.0.0.1:9/</Domain></Settings>\r\n";
        std::ofstream(Root / "script") << "wait window shown CLoginDlgV2\nclose CLoginDlgV2\n";
        setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (Root / "run").c_str(), 1);
    }
    ~ProgramFolder() { std::filesystem::remove_all(Root); }

    std::filesystem::path Root;
};

// Starts the program with its standard output on a pipe; returns the seconds until a line starting
// with `awaited` (or the end of the output, for an empty `awaited`), then waits for the process.
double TimeUntilLine(const std::vector<std::string>& argv, const std::string& awaited) {
    int out[2];
    if (pipe(out) != 0)
        std::abort();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const double start = Seconds();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&files);
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    double elapsed = -1;
    char line[4096];
    while (std::fgets(line, sizeof line, lines)) {
        if (!awaited.empty() && std::string(line).rfind(awaited, 0) == 0) {
            elapsed = Seconds() - start;
            break;
        }
    }
    if (awaited.empty())
        elapsed = Seconds() - start;
    while (std::fgets(line, sizeof line, lines)) {
    }
    std::fclose(lines);
    int status = 0;
    waitpid(pid, &status, 0);
    if (elapsed < 0)
        std::abort(); // the login window never showed
    return elapsed;
}

void BM_LoginWindowShown(benchmark::State& state) {
    ProgramFolder folder;
    const std::string program = (folder.Root / "program" / "quillon").string();
    double shown = 0, bare = 0;
    for (auto _ : state) {
        const double window =
            TimeUntilLine({program, "--headless", "--script", (folder.Root / "script").string()},
                          "window shown CLoginDlgV2");
        const double start = TimeUntilLine({program, "--no-such-option"}, "");
        state.SetIterationTime(window);
        shown += window;
        bare += start;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["login_window_ms"] = shown / runs * 1000;
    state.counters["bare_start_ms"] = bare / runs * 1000;
    state.counters["time_vs_bare_start"] = shown / bare;
}
BENCHMARK(BM_LoginWindowShown)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
