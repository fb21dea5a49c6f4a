/*
 * Runs headless mode around the program. Start reads and parses the script, adds an event sink
 * that prints each event line, installs the headless backend, a shell handler that logs instead of
 * starting, the trace sink when asked, and the Runner thread. Run performs the actions in order
 * through the platform's input calls and stops at the first failure or when Stop is set, then
 * calls Ended. Failures of late answers arrive through the backend's report callback, which marks
 * the run failed and interrupts waits and sleeps. The destructor clears the callback, wakes and
 * joins the runner, then uninstalls in reverse order.
 */
#include "platform/Event.h"
#include "platform/EventLog.h"
#include "platform/Input.h"
#include "platform/MessageLoop.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/Window.h"
#include "platform/headless/Headless.h"
#include "platform/system/Shell.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

namespace plat::headless {
namespace {

// Time the program gets to end by itself after a successful script.
constexpr std::uint32_t ShutdownGraceMs = 10'000;

Expected<std::string> ReadScript(const std::filesystem::path& path) {
    // "-" reads standard input to its end.
    if (path == "-")
        return std::string(std::istreambuf_iterator<char>(std::cin), {});
    // Binary, so the parser sees every byte, including \r.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Error{"cannot read the script " + path.string()};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A window the script names: a class name or an exact title, top-level first, then the program's
// own child windows (their controls are addressed through them).
HWND FindNamedWindow(const std::string& gbkName) {
    // A matching top-level window wins; otherwise the windows below the top-level ones are
    // searched depth-first, and only child windows of Kind Window match, by class name or exact
    // text.
    if (HWND top = FindTopLevelWindow(gbkName))
        return top;
    std::vector<HWND> pending = EnumTopLevelWindows();
    while (!pending.empty()) {
        HWND hwnd = pending.back();
        pending.pop_back();
        for (HWND child : GetChildWindows(hwnd)) {
            auto state = GetWindowState(child);
            if (state && state->Kind == ControlKind::Window &&
                (state->ClassName == gbkName || state->Text == gbkName))
                return child;
            pending.push_back(child);
        }
    }
    return HWND{};
}

// A control by id anywhere inside a window (dialogs nest controls in child windows).
HWND FindControl(HWND window, int id) {
    // Breadth-first; indices rather than iterators because insert may reallocate pending. With
    // duplicate ids the first one reached wins.
    std::vector<HWND> pending = GetChildWindows(window);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (GetDlgCtrlID(pending[i]) == id)
            return pending[i];
        auto more = GetChildWindows(pending[i]);
        pending.insert(pending.end(), more.begin(), more.end());
    }
    return HWND{};
}

std::string ShellLine(const ShellRequest& r) {
    return "shell start " + QuoteText(r.Verb) + " " + QuoteText(r.File) + " " + QuoteText(r.Parameters);
}

} // namespace

struct Session::Impl {
    Options Settings;
    std::shared_ptr<HeadlessBackend> Backend;
    // Created before the runner starts, so events logged from then on are seen by `wait`.
    std::unique_ptr<EventRecorder> Recorder; // what `wait` reads; exists before the program runs
    EventSinkId Printer = 0;
    ThreadId Starter = 0;
    std::vector<Action> Script;
    std::thread Runner;
    // Manual-reset: once set, both stay set.
    Event Stop{Event::Reset::Manual};      // the session is going away
    Event Interrupt{Event::Reset::Manual}; // ends a sleep: the session stops or the script failed
    std::atomic<bool> Failed{false};

    // Called from the runner and, through the answer report, from a program thread; Failed is
    // atomic for that reason.
    void Fail(int line, const std::string& message) {
        Failed = true;
        LogEvent("script error line " + std::to_string(line) + ": " + message);
    }

    Expected<HWND> Window(const Action& a) {
        HWND hwnd = FindNamedWindow(a.Window);
        // Names are held in GBK and converted back to UTF-8 for the message.
        if (!hwnd)
            return Error{"no window " + GbkToUtf8Lossy(a.Window)};
        return hwnd;
    }

    Expected<HWND> Control(const Action& a) {
        auto window = Window(a);
        if (!window)
            return window;
        HWND control = FindControl(*window, a.Id);
        if (!control)
            return Error{"no control " + std::to_string(a.Id) + " in " + GbkToUtf8Lossy(a.Window)};
        return control;
    }

    Status Perform(const Action& a) {
        using Kind = Action::Kind;
        switch (a.What) {
        case Kind::Type:
        case Kind::Click:
        case Kind::Check: {
            auto control = Control(a);
            if (!control)
                return control.GetError();
            if (a.What == Kind::Type)
                return input::Type(*control, a.Text);
            if (a.What == Kind::Click)
                return input::Click(*control);
            return input::Check(*control, a.Value == 1);
        }
        case Kind::Menu:
        case Kind::Close:
        case Kind::Minimize: {
            auto window = Window(a);
            if (!window)
                return window.GetError();
            if (a.What == Kind::Menu)
                return input::MenuCommand(*window, static_cast<UINT>(a.Id));
            return a.What == Kind::Close ? input::Close(*window) : input::Minimize(*window);
        }
        case Kind::Tray:
            return input::TrayMouse(static_cast<UINT>(a.Id));
        case Kind::Answer:
            return Backend->Answer(a.Text, a.Line);
        case Kind::Wait: {
            // WaitFor gives false on a time-out and also when interrupted; Stop and Failed tell
            // the two apart.
            if (Recorder->WaitFor(std::regex(a.Text), a.Millis))
                return Ok{};
            if (Stop.IsSet() || Failed)
                return Ok{}; // interrupted; a failure has been reported already
            char seconds[32];
            // %g prints 2500 ms as "2.5" and 10000 ms as "10".
            std::snprintf(seconds, sizeof seconds, "%g", a.Millis / 1000.0);
            return Error{"nothing matched \"" + a.Text + "\" within " + seconds + " s"};
        }
        case Kind::Sleep:
            // Returns early when Interrupt is set; the sleep succeeds either way, and Run then
            // checks Stop and Failed.
            Interrupt.Wait(a.Millis);
            return Ok{};
        case Kind::Quit:
            // The constructor has made sure Quit is always set.
            Settings.Quit();
            return Ok{};
        }
        return Ok{};
    }

    void Run() {
        for (const Action& action : Script) {
            // Checked before every action, since a report from a program thread may set Failed
            // during the previous one.
            if (Stop.IsSet() || Failed)
                break;
            Status done = Perform(action);
            if (!done)
                Fail(action.Line, done.GetError().Message);
        }
        // The session is going away: Ended is not called.
        if (Stop.IsSet())
            return;
        if (!Failed)
            LogEvent("script end");
        // Exit code 0 on success, 2 after a failure.
        Settings.Ended(Failed ? 2 : 0);
    }
};

Session::Session(Options options) : Self(std::make_unique<Impl>()) {
    Self->Settings = std::move(options);
    Self->Starter = CurrentThreadId();
    if (!Self->Settings.Quit) {
        // Copies the thread id, so the default Quit does not depend on the session.
        const ThreadId starter = Self->Starter;
        Self->Settings.Quit = [starter] { PostThreadMessage(starter, WM_QUIT, 0, 0); };
    }
    if (!Self->Settings.Ended) {
        // A script that ran to its end asks the program to quit (unless its last action did) and gives
        // it time to shut down in order; a failed script ends the process at once.
        Self->Settings.Ended = [self = Self.get()](int code) {
            if (code == 0) {
                // A script whose last action was quit is not asked to quit twice.
                if (self->Script.empty() || self->Script.back().What != Action::Kind::Quit)
                    self->Settings.Quit();
                // Ends early when the session is destroyed, that is, when the program shut down by
                // itself; otherwise the process ends with 0 after 10 s.
                self->Stop.Wait(ShutdownGraceMs);
            }
            ExitProcess(code);
        };
    }
}

Session::~Session() {
    if (Self->Backend)
        Self->Backend->OnAnswerError({}); // waits for a report in progress on a program thread
    Self->Stop.Set();
    // Wakes a sleep and the wait below, so the runner stops at its next check and join returns.
    Self->Interrupt.Set();
    if (Self->Recorder)
        Self->Recorder->Interrupt();
    if (Self->Runner.joinable())
        Self->Runner.join();
    // A set Printer means Start got as far as installing; the rest is undone in reverse order.
    if (Self->Printer) {
        SetShellHandler({});
        SetTraceSink({});
        InstallBackend(nullptr);
        RemoveEventSink(Self->Printer);
    }
}

Status Session::Start() {
    Impl& s = *Self;
    // Without a script nothing is read, the backend is unscripted and no runner starts.
    if (s.Settings.Script) {
        auto text = ReadScript(*s.Settings.Script);
        if (!text)
            return text.GetError();
        auto script = ParseScript(*text);
        if (!script)
            return Error{s.Settings.Script->string() + ": " + script.GetError().Message};
        s.Script = std::move(*script);
    }
    std::FILE* out = s.Settings.Out;
    s.Printer = AddEventSink([out](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), out);
        std::fputc('\n', out);
        // Each event becomes one line on Out.
        std::fflush(out); // a reader of a pipe sees each line as it happens
    });
    s.Backend = std::make_shared<HeadlessBackend>(s.Settings.Script.has_value());
    // Runs on the thread that opened the box.
    s.Backend->OnAnswerError([self = Self.get()](int line, const std::string& message) {
        self->Fail(line, message);
        // Recorder exists here: reports only follow answers the runner gave, and the runner starts
        // after the recorder.
        self->Recorder->Interrupt(); // a wait or sleep in progress ends; the run fails
        self->Interrupt.Set();
    });
    InstallBackend(s.Backend);
    SetShellHandler([](const ShellRequest& request) -> Status {
        LogEvent(ShellLine(request));
        return Ok{};
    });
    if (s.Settings.Trace) {
        SetTraceSink([](std::string_view gbkLine) {
            // Trailing line ends are stripped, so each trace becomes one event line.
            while (!gbkLine.empty() && (gbkLine.back() == '\n' || gbkLine.back() == '\r'))
                gbkLine.remove_suffix(1);
            LogEvent("trace " + QuoteText(gbkLine));
        });
    }
    if (s.Settings.Script) {
        s.Recorder = std::make_unique<EventRecorder>();
        // Captures the Impl by reference; the destructor joins the thread before the Impl goes.
        s.Runner = std::thread([&s] { s.Run(); });
    }
    return Ok{};
}

} // namespace plat::headless
