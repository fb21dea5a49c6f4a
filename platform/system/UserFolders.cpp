/*
 * Finds the user's configuration folder: an absolute XDG_CONFIG_HOME wins, otherwise ".config"
 * under the home folder, taken from a non-empty HOME, then the real user's password entry, then
 * "/".
 */
#include "platform/system/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace plat {
namespace {

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // sysconf gives -1 when the system sets no limit, hence the fixed fallback size.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

} // namespace

std::filesystem::path UserConfigFolder() {
    // The desktop's rules: a relative XDG_CONFIG_HOME is invalid and must be ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return config;
    return HomeFolder() / ".config";
}

} // namespace plat
