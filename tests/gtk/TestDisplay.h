#pragma once
// What the desktop tests need of the outside world: an X server of their own (Xvfb), the person at
// it (xdotool: real pointer and key events through the server), and screenshots of it.
#include "platform/Geometry.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

typedef struct _GdkPixbuf GdkPixbuf;

namespace gtktest {

// Starts Xvfb (once per process) and points DISPLAY at it; the server ends with the process.
void StartDisplay();

// Runs a program to its end; false when it could not be run or failed.
bool Run(const std::vector<std::string>& argv);
// Runs a program to its end and gives its standard output (empty when it failed).
std::string Output(const std::vector<std::string>& argv);

// A program running beside the test, ended (by its own id) when the object goes. Its standard input
// is a pipe the object holds: programs that end with their input end with it too.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool Running() const;

private:
    int Pid = -1;
    int Input = -1;
};

// The person: pointer and keyboard.
void MoveTo(plat::Point at);
void Click(plat::Point at, int count = 1, int button = 1); // button 3: the right one
void Drag(plat::Point from, plat::Point to);
void Type(const std::string& utf8);
void Key(const std::string& keyName); // xdotool's names: Return, Escape, Tab, ...

plat::Point Centre(const plat::Rect& r);

// Where the first shown top-level window whose title matches `titlePattern` (a regular expression,
// UTF-8) is, or nullopt when there is none.
std::optional<plat::Rect> FindWindow(const std::string& titlePattern);
// Gives the keyboard to the first shown window whose title matches; with no window manager, the last
// window a program raised would otherwise keep it.
bool FocusWindow(const std::string& titlePattern);

// A screenshot of the whole screen.
class Screenshot {
public:
    // Takes it and keeps it as `name`.png under the tests' artefacts folder.
    explicit Screenshot(const std::string& name);
    ~Screenshot();
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;

    bool Taken() const { return Pixels != nullptr; }
    const std::filesystem::path& File() const { return Path; }
    plat::Colour Pixel(int x, int y) const;
    // How many different colours the area holds (a blank area holds one).
    std::size_t Colours(const plat::Rect& area) const;
    // Whether some pixel of the area is near `colour` (each channel within `tolerance`).
    bool Contains(const plat::Rect& area, plat::Colour colour, int tolerance = 24) const;

private:
    std::filesystem::path Path;
    GdkPixbuf* Pixels = nullptr;
};

// The folder where the tests keep their screenshots.
std::filesystem::path ArtefactsFolder();

} // namespace gtktest
