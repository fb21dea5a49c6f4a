// The client's entry: picks the backend, loads the built-in resources and runs the application
// (start-up, the main thread's message loop, shutdown). Usage: quillon [--headless] [--script FILE|-]
// [--trace]
#include "app/App.h"
#include "app/Settings.h"
#include "app/ShellIds.h"
#include "platform/MessageLoop.h"
#include "platform/Process.h"
#include "platform/headless/Headless.h"
#include "platform/system/SingleInstance.h"
#include "quote/MySocket.h"
#include "resources/Resources.h"
#ifdef QUILLON_DESKTOP
#include "platform/gtk/GtkBackend.h"
#endif

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct CommandLine {
    bool Headless = false;
    bool Trace = false;
    std::optional<std::filesystem::path> Script;
};

constexpr const char* Usage = "usage: quillon [--headless] [--script FILE|-] [--trace]\n";

std::optional<CommandLine> Parse(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            line.Headless = true;
        } else if (std::strcmp(argv[i], "--trace") == 0) {
            line.Trace = true;
        } else if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
            line.Script = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    return line;
}

// The program's own exit, as the script's `quit` asks for it: the tray menu's exit command.
void ExitLikeTheTrayMenu(plat::ThreadId mainThread) {
    const plat::HWND dialog = plat::FindTopLevelWindow("CLoginDlgV2");
    if (!dialog || !plat::PostMessage(dialog, plat::WM_COMMAND, plat::MakeWParam(ID_TRAY_EXIT, 0), 0))
        plat::PostThreadMessage(mainThread, plat::WM_QUIT, 0, 0);
}

// Start-up, the main thread's message loop and shutdown, with whichever backend is installed.
[[noreturn]] void RunApplication() {
    auto runtime = plat::RuntimeFolder();
    if (!runtime) {
        std::fprintf(stderr, "quillon: %s\n", runtime.GetError().Message.c_str());
        plat::ExitProcess(1);
    }
    CDizUzirUradoApp app(GetSettings(), quote::GetSocket(), *runtime);
    plat::ExitProcess(app.Run());
}

} // namespace

int main(int argc, char** argv) {
    auto line = Parse(argc, argv);
    if (!line) {
        std::fputs(Usage, stderr);
        return 2;
    }
    if (auto loaded = resources::LoadProgramResources(); !loaded) {
        std::fprintf(stderr, "quillon: %s\n", loaded.GetError().Message.c_str());
        return 1;
    }
    // With a display (and no --headless) the program shows real windows; otherwise it runs headless.
#ifdef QUILLON_DESKTOP
    std::shared_ptr<plat::gtk::DesktopBackend> desktop;
    if (!line->Headless && !line->Script && !plat::headless::NoDisplayAvailable()) {
        auto started = plat::gtk::DesktopBackend::Start({plat::gtk::ProgramImages(), {}});
        if (started)
            desktop = *started;
        else
            std::fprintf(stderr, "quillon: %s; running headless\n", started.GetError().Message.c_str());
    }
    if (desktop) {
        plat::InstallBackend(desktop);
        RunApplication();
    }
#endif
    plat::headless::Options options;
    options.Script = line->Script;
    options.Trace = line->Trace;
    options.Quit = [mainThread = plat::CurrentThreadId()] { ExitLikeTheTrayMenu(mainThread); };
    plat::headless::Session session(options);
    if (auto started = session.Start(); !started) {
        std::fprintf(stderr, "quillon: %s\n", started.GetError().Message.c_str());
        return 2;
    }
    RunApplication();
}
