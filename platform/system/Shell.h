#pragma once
// The shell: start a program or open a document or an address with the desktop's default handler.
//
// The real handler starts programs detached (double fork: own session, default signal handling,
// standard input from /dev/null, none of our descriptors but standard output and error), so no child of
// ours is left to reap. Documents, folders and addresses go to `xdg-open`. The program names "iexplore"
// and "iexplore.exe" stand for the system browser: their parameters (an address) are opened with the
// default handler.
//
// A backend may replace the handler (the headless backend logs the request instead of starting
// anything). Texts are GBK, as the system holds them; they are converted at this edge.
#include "platform/Expected.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace plat {

// How the started program's window should appear; the numbers are the system's show commands.
enum class ShowCommand : int { Hide = 0, Normal = 1, Minimized = 2, Maximized = 3, NoActivate = 4, Show = 5 };

struct ShellRequest {
    std::string Verb;       // "open", "explore" or empty (the default action)
    std::string File;       // a program, a document, a folder or an address (GBK)
    std::string Parameters; // arguments of a program, split at blanks; "..." groups a blank-containing one
    std::filesystem::path Directory; // working folder of a started program; empty: ours
    // The real handler cannot place another program's window and passes this on to nobody; backends
    // log it.
    ShowCommand Show = ShowCommand::Normal;
};

// Performs the request with the installed handler. Errors: unknown verb, file not found, not
// startable, no default handler, the texts do not convert.
Status ShellExecute(const ShellRequest& request);
inline Status ShellExecute(std::string_view verb, std::string_view file, std::string_view parameters,
                           std::filesystem::path directory, ShowCommand show) {
    return ShellExecute(ShellRequest{std::string(verb), std::string(file), std::string(parameters),
                                     std::move(directory), show});
}

// Replaces the handler for the whole process; an empty function restores the real one. Thread-safe.
using ShellHandler = std::function<Status(const ShellRequest&)>;
void SetShellHandler(ShellHandler handler);

// The real handler, for a replacement that wants to log and still start.
Status SystemShellExecute(const ShellRequest& request);

} // namespace plat
