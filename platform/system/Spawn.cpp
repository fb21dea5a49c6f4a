#include "platform/system/Spawn.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plat::spawn {
namespace {

// The spawn attributes and file actions, released however StartDetached leaves.
struct SpawnSetup {
    posix_spawnattr_t Attributes;
    posix_spawn_file_actions_t Actions;
    SpawnSetup() {
        posix_spawnattr_init(&Attributes);
        posix_spawn_file_actions_init(&Actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&Actions);
        posix_spawnattr_destroy(&Attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

Status Check(int rc, const char* what) {
    if (rc != 0)
        return Error{std::string(what) + ": " + std::strerror(rc)};
    return Ok{};
}

Status Prepare(SpawnSetup& setup, const std::filesystem::path& directory) {
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID;
    for (auto [rc, what] :
         {std::pair{posix_spawnattr_setsigmask(&setup.Attributes, &none), "signal mask"},
          std::pair{posix_spawnattr_setsigdefault(&setup.Attributes, &all), "signal defaults"},
          std::pair{posix_spawnattr_setflags(&setup.Attributes, flags), "spawn flags"},
          std::pair{posix_spawn_file_actions_addopen(&setup.Actions, 0, "/dev/null", O_RDONLY, 0),
                    "standard input"},
          std::pair{posix_spawn_file_actions_addclosefrom_np(&setup.Actions, 3), "descriptors"}})
        if (Status status = Check(rc, what); !status)
            return status;
    if (!directory.empty())
        return Check(posix_spawn_file_actions_addchdir_np(&setup.Actions, directory.c_str()),
                     "working folder");
    return Ok{};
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
    SpawnSetup setup;
    if (Status prepared = Prepare(setup, directory); !prepared)
        return prepared;

    // "$0" is the program, "$@" its arguments: the shell does not parse them again.
    std::vector<std::string> words{"sh", "-c", "\"$0\" \"$@\" &",
                                   std::filesystem::absolute(program).string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t shell = 0;
    int rc = posix_spawn(&shell, "/bin/sh", &setup.Actions, &setup.Attributes, argv.data(), environ);
    if (rc != 0)
        return Error{"cannot start " + program.string() + ": " + std::strerror(rc)};
    int status = 0;
    while (::waitpid(shell, &status, 0) < 0) {
        if (errno == ECHILD) // someone else reaps children (SIGCHLD ignored): the shell is gone
            return Ok{};
        if (errno != EINTR)
            return Error{"cannot wait for the starting shell: " + std::string(std::strerror(errno))};
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Error{"cannot start " + program.string() + " in " + directory.string()};
    return Ok{};
}

} // namespace plat::spawn
