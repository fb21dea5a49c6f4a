/*
 * Runs the desktop tests' outside world as child processes: StartDisplay launches one Xvfb and
 * sets DISPLAY in the test's own environment, so every later spawn inherits it. Pointer, key and
 * window helpers each run one xdotool command through Run or Output, and Screenshot captures the
 * root window with the import program, then loads the PNG into a GdkPixbuf for pixel checks. Spawn
 * builds each child's argument list and environment, letting the caller's NAME=VALUE entries
 * override inherited ones. StartDisplay has to run before the helpers, since they reach the server
 * only through DISPLAY.
 */
#include "TestDisplay.h"

#include <csignal>
#include <cstdlib>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <map>
#include <set>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace gtktest {
namespace {

// The Xvfb process; ended (by its own id) when the test process ends.
struct Server {
    // Zero until StartDisplay has spawned Xvfb; StartDisplay checks it so a second call starts
    // nothing.
    pid_t Pid = 0;
    // Runs at static destruction, after the tests, and waits so the server is reaped before the
    // test binary exits.
    ~Server() {
        if (Pid > 0) {
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
    }
};

Server TheServer;

// Returns the new pid, or -1 when the spawn fails; the char pointers borrow from the caller's
// strings, which outlive the call.
pid_t Spawn(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions,
            const std::vector<std::string>& environment = {}) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // The test's environment with the given NAME=VALUE entries in place of its own.
    std::vector<char*> env;
    for (const std::string& entry : environment)
        env.push_back(const_cast<char*>(entry.c_str()));
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        // The name keeps its '=', so "LC_ALL=en_US.UTF-8" yields "LC_ALL=", which the given
        // "LC_ALL=C.UTF-8" starts with, and the inherited entry is dropped. An entry without '='
        // gives npos + 1 = 0, an empty name that any given entry matches.
        const auto name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& given : environment)
            replaced = replaced || given.starts_with(name);
        if (!replaced)
            env.push_back(*e);
    }
    env.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH, so bare names such as "Xvfb" and "xdotool" work.
    if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), env.data()) != 0)
        return -1;
    return pid;
}

std::string Number(int v) {
    return std::to_string(v);
}

} // namespace

void StartDisplay() {
    if (TheServer.Pid > 0)
        return;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("no pipe for Xvfb");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the write end reaches Xvfb, and its descriptor number is what -displayfd is given.
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // Xvfb picks a free display and writes its number to the descriptor it is given.
    TheServer.Pid = Spawn({"Xvfb", "-displayfd", Number(pipeFds[1]), "-screen", "0", "1280x800x24",
                           "-nolisten", "tcp", "-noreset"},
                          &actions);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, the read below sees end of file if Xvfb dies before
    // reporting, instead of blocking.
    close(pipeFds[1]);
    if (TheServer.Pid <= 0)
        throw std::runtime_error("Xvfb cannot be started (scripts/setup installs it)");
    std::string display;
    char c = 0;
    // Reads up to the newline: "99\n" gives "99" and DISPLAY ":99".
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        display += c;
    close(pipeFds[0]);
    if (display.empty())
        throw std::runtime_error("Xvfb did not report its display");
    setenv("DISPLAY", (":" + display).c_str(), 1);
    // Without this, GTK in the children could pick a Wayland session over the test's X server.
    unsetenv("WAYLAND_DISPLAY");
    // No session bus here: GTK's settings (the file chooser's) stay in memory.
    setenv("GSETTINGS_BACKEND", "memory", 1);
}

// False when the program cannot be spawned, cannot be waited for, is ended by a signal or exits
// non-zero.
bool Run(const std::vector<std::string>& argv) {
    const pid_t pid = Spawn(argv, nullptr);
    if (pid <= 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One xdotool process per gesture: the server takes a client's requests in order.
std::string Output(const std::vector<std::string>& argv) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes into the pipe; the parent closes its own write end below,
    // so the read loop ends when the child exits.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // Window titles are UTF-8: the helpers read them in a UTF-8 locale.
    const pid_t pid = Spawn(argv, &actions, {"LC_ALL=C.UTF-8"});
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string out;
    char buffer[512];
    ssize_t got = 0;
    // All output is read before waiting, so a child that fills the pipe is not left blocked; a
    // failed spawn skips the loop.
    while (pid > 0 && (got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    // Any failure gives an empty string, which callers cannot tell from empty output.
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return out;
}

// If the pipe cannot be made, Pid and Input stay -1 and the destructor does nothing.
Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    Pid = Spawn(argv, &actions, environment);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[0]);
    // The parent keeps the write end; closing it gives the child end of file on its input.
    Input = pipeFds[1];
}

// The input is closed first, but SIGTERM follows at once, and waitpid then reaps the child.
Child::~Child() {
    if (Input >= 0)
        close(Input);
    if (Pid > 0) {
        kill(Pid, SIGTERM);
        waitpid(Pid, nullptr, 0);
    }
}

bool Child::Running() const {
    // WNOHANG returns 0 while the child runs; once it has been reaped, waitpid fails and this
    // gives false.
    return Pid > 0 && waitpid(Pid, nullptr, WNOHANG) == 0;
}

void MoveTo(plat::Point at) {
    Run({"xdotool", "mousemove", Number(at.X), Number(at.Y)});
}

void Click(plat::Point at, int count, int button) {
    // Clicks repeat 80 ms apart, so a count of 2 makes a double click.
    Run({"xdotool", "mousemove", Number(at.X), Number(at.Y), "click", "--repeat", Number(count), "--delay",
         "80", Number(button)});
}

void Drag(plat::Point from, plat::Point to) {
    std::vector<std::string> gesture{"xdotool",      "mousemove", Number(from.X),
                                     Number(from.Y), "mousedown", "1"};
    // In steps, as a hand moves: the window follows the pointer's motion.
    for (int step = 1; step <= 5; ++step) {
        // Integer steps: from (100,100) to (200,150) the pointer passes (120,110), (140,120),
        // (160,130), (180,140) and ends at (200,150).
        gesture.insert(gesture.end(),
                       {"sleep", "0.05", "mousemove", Number(from.X + (to.X - from.X) * step / 5),
                        Number(from.Y + (to.Y - from.Y) * step / 5)});
    }
    gesture.insert(gesture.end(), {"sleep", "0.05", "mouseup", "1"});
    Run(gesture);
}

void Type(const std::string& utf8) {
    Run({"xdotool", "type", "--delay", "30", utf8});
}

void Key(const std::string& keyName) {
    Run({"xdotool", "key", keyName});
}

bool FocusWindow(const std::string& titlePattern) {
    return Run({"xdotool", "search", "--onlyvisible", "--name", titlePattern, "windowfocus", "--sync"});
}

std::optional<plat::Rect> FindWindow(const std::string& titlePattern) {
    const std::string ids = Output({"xdotool", "search", "--onlyvisible", "--name", titlePattern});
    if (ids.empty())
        return std::nullopt;
    // xdotool lists one window id per line; only the first is used.
    const std::string id = ids.substr(0, ids.find('\n'));
    std::istringstream geometry(Output({"xdotool", "getwindowgeometry", "--shell", id}));
    std::map<std::string, int> values;
    for (std::string line; std::getline(geometry, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
    }
    // A width of 1 or less counts as no window.
    if (!values.count("WIDTH") || values["WIDTH"] <= 1)
        return std::nullopt;
    // Right and bottom are one past the window: X=10, Y=20, WIDTH=300, HEIGHT=200 gives {10, 20,
    // 310, 220}.
    return plat::Rect{values["X"], values["Y"], values["X"] + values["WIDTH"],
                      values["Y"] + values["HEIGHT"]};
}

plat::Point Centre(const plat::Rect& r) {
    return plat::Point{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

std::filesystem::path ArtefactsFolder() {
    const std::filesystem::path folder =
        std::filesystem::path(QUILLON_BINARY_DIR) / "tests" / "artefacts" / "gtk";
    // Called for each screenshot; create_directories throws if the folder cannot be made.
    std::filesystem::create_directories(folder);
    return folder;
}

Screenshot::Screenshot(const std::string& name) : Path(ArtefactsFolder() / (name + ".png")) {
    // If import or loading fails, Pixels stays null and Taken() is false; the load error is
    // discarded.
    if (Run({"import", "-window", "root", Path.string()}))
        Pixels = gdk_pixbuf_new_from_file(Path.c_str(), nullptr);
}

Screenshot::~Screenshot() {
    if (Pixels)
        g_object_unref(Pixels);
}

plat::Colour Screenshot::Pixel(int x, int y) const {
    // Outside the image, or with no image, gives a default Colour, which Colours and Contains then
    // treat like any pixel.
    if (!Pixels || x < 0 || y < 0 || x >= gdk_pixbuf_get_width(Pixels) || y >= gdk_pixbuf_get_height(Pixels))
        return {};
    // Rows are reached through the rowstride, so row padding is skipped; only the first three
    // channels are read, so any alpha is ignored.
    const guchar* p = gdk_pixbuf_get_pixels(Pixels) + y * gdk_pixbuf_get_rowstride(Pixels) +
                      x * gdk_pixbuf_get_n_channels(Pixels);
    return plat::Rgb(p[0], p[1], p[2]);
}

std::size_t Screenshot::Colours(const plat::Rect& area) const {
    std::set<std::uint32_t> seen;
    for (int y = area.Top; y < area.Bottom; ++y) {
        for (int x = area.Left; x < area.Right; ++x) {
            const plat::Colour c = Pixel(x, y);
            // Packs the channels into one key: (255, 128, 0) becomes 0xFF8000. An area with Bottom
            // <= Top or Right <= Left gives 0.
            seen.insert(static_cast<std::uint32_t>(c.R) << 16 | static_cast<std::uint32_t>(c.G) << 8 | c.B);
        }
    }
    return seen.size();
}

bool Screenshot::Contains(const plat::Rect& area, plat::Colour colour, int tolerance) const {
    for (int y = area.Top; y < area.Bottom; ++y) {
        // Stops at the first matching pixel; an empty area gives false.
        for (int x = area.Left; x < area.Right; ++x) {
            const plat::Colour c = Pixel(x, y);
            if (std::abs(c.R - colour.R) <= tolerance && std::abs(c.G - colour.G) <= tolerance &&
                std::abs(c.B - colour.B) <= tolerance)
                return true;
        }
    }
    return false;
}

} // namespace gtktest
