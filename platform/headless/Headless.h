#pragma once
// The headless backend: no display; every visible change is printed as an event line (standard
// output by default) and a person's actions come from an action script. docs/headless.md describes
// both; they are a stable interface for tests, the demo and support staff.
#include "platform/Backend.h"
#include "platform/Expected.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::headless {

// One parsed script line.
struct Action {
    enum class Kind { Type, Click, Check, Menu, Tray, Close, Minimize, Answer, Wait, Sleep, Quit };
    Kind What = Kind::Quit;
    int Line = 0;             // in the script, from 1
    std::string Window;       // GBK: a class name or an exact title
    int Id = 0;               // control id, menu command, tray mouse message
    int Value = 0;            // check state
    std::string Text;         // GBK for typed text; UTF-8 for an answer and a wait's pattern
    std::uint32_t Millis = 0; // sleep, or a wait's time-out
};

// Parses a script (UTF-8). Blank lines and lines starting with # are skipped. The error names the
// line.
Expected<std::vector<Action>> ParseScript(std::string_view utf8Text);

class HeadlessBackend final : public NoDisplayBackend {
public:
    // `scripted`: message boxes and file dialogs wait for the script's answers instead of taking
    // their defaults.
    explicit HeadlessBackend(bool scripted);

    void ShowMessageBox(const MessageBoxRequest& request) override;
    void ShowFileDialog(const FileDialogRequest& request) override;

    // `answer TEXT` (UTF-8): given to the open box or dialog if one waits, else kept for the next one.
    // An error when the answer does not fit the box (a button it does not have). `line` names the
    // answer in reports of a kept answer that turns out not to fit.
    Status Answer(const std::string& utf8Text, int line = 0);

    // Reports a kept answer that did not fit the box it was given to.
    void OnAnswerError(std::function<void(int line, const std::string& message)> report);

private:
    struct State;
    std::shared_ptr<State> Shared;
};

struct Options {
    std::optional<std::filesystem::path> Script; // "-" reads standard input
    bool Trace = false;                          // print trace lines as events
    std::FILE* Out = stdout;                     // where event lines go
    // What the script's `quit` does (the program's own exit, e.g. its tray menu's exit command).
    // Default: post WM_QUIT to the thread that started the session.
    std::function<void()> Quit;
    // Called when the script has ended, after its last action (0) or at its first error (2). The
    // default: after an error, end the process at once; otherwise ask the program to quit (unless the
    // script's last action did), give it 10 s to end by itself, then end the process.
    std::function<void(int exitCode)> Ended;
};

// The headless backend installed, its event lines printed, the shell handler that logs instead of
// starting, the trace sink when asked, and the script running on a thread of its own.
class Session {
public:
    explicit Session(Options options);
    ~Session(); // stops the script (at its next action) and uninstalls what it installed
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Installs everything and starts the script; an error when the script cannot be read or parsed.
    Status Start();

private:
    struct Impl;
    std::unique_ptr<Impl> Self;
};

// True when no display is reachable (neither DISPLAY nor WAYLAND_DISPLAY is set).
bool NoDisplayAvailable();

} // namespace plat::headless
