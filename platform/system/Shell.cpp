/*
 * Carries out shell requests. SystemShellExecute checks the verb and converts the GBK texts to
 * UTF-8. It then sends a browser request or an address to xdg-open, starts an executable file
 * detached with its split parameters, or passes any other file found to xdg-open. ShellExecute
 * copies the installed handler under the mutex and falls back to SystemShellExecute when none is
 * set; SetShellHandler replaces that handler.
 */
#include "platform/system/Shell.h"

#include "platform/Text.h"
#include "platform/system/Spawn.h"

#include <cctype>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace plat {
namespace {

std::mutex HandlerMutex; // guards Handler; any thread may start programs
std::shared_ptr<const ShellHandler> Handler;

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "scheme:..." with a scheme of two or more characters, so that "C:\x" stays a path.
bool IsAddress(std::string_view text) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (char c : text.substr(0, colon))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    return true;
}

// Blanks separate arguments; double quotes group blanks into one (the quotes themselves are dropped).
std::vector<std::string> SplitParameters(std::string_view parameters) {
    std::vector<std::string> arguments;
    std::string current;
    // inArgument lets a pair of quotes with nothing between them yield an empty argument: a "" b
    // gives "a", "", "b", and a"b c"d gives "ab cd".
    bool quoted = false, inArgument = false;
    for (char c : parameters) {
        if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument)
                arguments.push_back(std::move(current));
            // Clearing after the move gives the moved-from string a known empty state before it
            // collects the next argument.
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.push_back(std::move(current));
    return arguments;
}

Status OpenWithDefaultHandler(const std::string& target) {
    std::optional<std::filesystem::path> opener = spawn::FindInPath("xdg-open");
    if (!opener)
        return Error{"no default handler to open " + target + ": xdg-open is not installed"};
    return spawn::StartDetached(*opener, {target}, {});
}

// A file as the system names it: "\" separates, a relative name is looked for in `directory` (when
// given) and a bare program name also along $PATH.
std::optional<std::filesystem::path> Resolve(std::string name, const std::filesystem::path& directory) {
    for (char& c : name)
        if (c == '\\')
            c = '/';
    std::filesystem::path path(name);
    std::error_code error;
    // The error_code overload makes an unreadable path count as missing instead of throwing. The
    // request's folder is tried before our own working folder.
    if (path.is_relative() && !directory.empty() && std::filesystem::exists(directory / path, error))
        return directory / path;
    if (std::filesystem::exists(path, error))
        return path;
    // Backslashes are already turned into slashes, so "sub\prog" is not searched along $PATH.
    if (name.find('/') == std::string::npos)
        return spawn::FindInPath(name);
    return std::nullopt;
}

} // namespace

Status SystemShellExecute(const ShellRequest& request) {
    std::string verb = LowerAscii(request.Verb);
    if (!verb.empty() && verb != "open" && verb != "explore")
        return Error{"the shell verb \"" + GbkToUtf8Lossy(request.Verb) + "\" is not supported"};
    Expected<std::string> file = GbkToUtf8(request.File);
    Expected<std::string> parameters = GbkToUtf8(request.Parameters);
    // Both texts are converted before either is checked; a bad File is reported before bad
    // Parameters.
    if (!file)
        return file.GetError();
    if (!parameters)
        return parameters.GetError();

    // The system's browser is whatever the desktop opens addresses with.
    std::string program = LowerAscii(*file);
    // Only the bare names match; a full path to the browser program is resolved and started like
    // any other file.
    if (program == "iexplore" || program == "iexplore.exe") {
        std::vector<std::string> addresses = SplitParameters(*parameters);
        if (addresses.empty())
            return Error{"no address to show"};
        // Only the first address is opened; any further parameters are dropped.
        return OpenWithDefaultHandler(addresses.front());
    }
    if (IsAddress(*file))
        return OpenWithDefaultHandler(*file);

    std::optional<std::filesystem::path> path = Resolve(*file, request.Directory);
    if (!path)
        return Error{"file not found: " + *file};
    // With "explore", even an executable is handed to the default handler instead of being
    // started.
    if (verb != "explore" && spawn::IsExecutableFile(*path))
        return spawn::StartDetached(*path, SplitParameters(*parameters), request.Directory);
    return OpenWithDefaultHandler(std::filesystem::absolute(*path).string());
}

Status ShellExecute(const ShellRequest& request) {
    std::shared_ptr<const ShellHandler> handler;
    {
        std::lock_guard lock(HandlerMutex);
        // Copying the pointer lets the handler run outside the lock. A concurrent SetShellHandler
        // cannot destroy it mid-call, and a handler may itself call SetShellHandler without
        // deadlock.
        handler = Handler;
    }
    return handler ? (*handler)(request) : SystemShellExecute(request);
}

void SetShellHandler(ShellHandler handler) {
    std::lock_guard lock(HandlerMutex);
    // An empty function stores null, which makes ShellExecute use the real handler again.
    Handler = handler ? std::make_shared<const ShellHandler>(std::move(handler)) : nullptr;
}

} // namespace plat
