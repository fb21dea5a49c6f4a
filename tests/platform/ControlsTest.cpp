// What templates give their windows (font, dialog keys), control pictures from files, tool-tips, and
// a person moving a window.
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/EventLog.h"
#include "platform/Input.h"
#include "platform/MessageLoop.h"
#include "platform/WindowModel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace plat;

// Views a u8 literal as plain chars; the literal lives for the whole program, so the view never
// dangles.
std::string_view Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// Dispatches every queued message without waiting, so effects that arrive as posted messages have
// happened before the checks.
void Pump() {
    Msg msg;
    while (PeekMessage(msg))
        DispatchMessage(msg);
}

// Counts the measurements of dialog units made while another thread could not read the model.
class LockProbe : public NoDisplayBackend {
public:
    // Tries the model lock from a fresh thread, because only another thread can tell whether the
    // caller holds it; a failed try during a measurement counts as Locked.
    Point DialogBaseUnits(const std::string& gbkFontName, int pointSize) override {
        bool free = false;
        std::thread([&] {
            std::unique_lock lock(detail::TheModel().Mutex, std::try_to_lock);
            free = lock.owns_lock();
        }).join();
        ++Calls;
        if (!free)
            ++Locked;
        return NoDisplayBackend::DialogBaseUnits(gbkFontName, pointSize);
    }
    int Calls = 0;
    int Locked = 0;
};

// Each test gets template 9110 with a button, a picture, a label and a control hidden from the
// start, plus a folder holding a small file for picture tests.
class TemplateWindows : public ::testing::Test {
protected:
    void SetUp() override {
        auto set = ParseResources(Utf8(u8R"(
dialog 9110
    caption "图标"
    size 160 80
    style popup caption
    font 12 "Tahoma"
    control 201 button  ""       10 10 20 14
    control 202 picture ""       40 10 20 20 notify
    control 203 label   "说明"   70 10 60 10
    control 204 button  "隐藏"   10 40 40 14 hidden
end
)"),
                                  "controls-test.rc");
        ASSERT_TRUE(set) << set.GetError().Message;
        InstallResources(std::move(*set));
        // The folder is named after the process id, so test processes running at once do not share
        // or delete each other's folder.
        Folder = std::filesystem::temp_directory_path() / ("quillon-controls-" + std::to_string(getpid()));
        std::filesystem::create_directories(Folder);
        std::ofstream(Folder / "refresh.ico", std::ios::binary) << std::string("\0\0\1\0", 4);
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }

    // Looks for an exact whole line among those recorded so far.
    bool Logged(const std::string& line) const {
        const auto lines = Events.Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::filesystem::path Folder;
    EventRecorder Events;
};

TEST_F(TemplateWindows, CarryTheirFontAndDialogKeysAndAreMeasuredWithoutTheModelLocked) {
    // The probe is installed only around Create and removed before any ASSERT, so a failed check
    // cannot leave it in place for later tests.
    auto probe = std::make_shared<LockProbe>();
    InstallBackend(probe);
    Dialog dialog(9110, "CIconDlg");
    const bool created = dialog.Create();
    InstallBackend(nullptr);
    ASSERT_TRUE(created);
    const auto state = GetWindowState(dialog.GetSafeHwnd());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->FontName, "Tahoma");
    EXPECT_EQ(state->FontSize, 12);
    EXPECT_TRUE(state->Dialog);
    // At least five measurements are expected: one for the dialog and one for each of its four
    // controls.
    EXPECT_GT(probe->Calls, 4); // the window and each control
    EXPECT_EQ(probe->Locked, 0);

    // A window made without a template has the backend's font and no dialog keys, even as a pop-up.
    Window plain("CPlain");
    ASSERT_TRUE(plain.CreateEx({"", WS_POPUP, Rect{0, 0, 10, 10}, {}, 0}));
    const auto plainState = GetWindowState(plain.GetSafeHwnd());
    // A font size of 0 is what the state shows for the backend's own font.
    EXPECT_EQ(plainState->FontSize, 0);
    EXPECT_FALSE(plainState->Dialog);
}

TEST_F(TemplateWindows, PictureFilesAndToolTipsAreKeptLoggedAndShownWithTheirControl) {
    Dialog dialog(9110, "CIconDlg");
    ASSERT_TRUE(dialog.Create());
    const HWND hwnd = dialog.GetSafeHwnd();
    const std::filesystem::path icon = Folder / "refresh.ico";
    const std::string quotedIcon = "\"" + icon.string() + "\"";

    // Set while the window is hidden: nothing is logged until it shows, and then it is.
    EXPECT_TRUE(SetPictureFile(dialog.GetDlgItem(201), icon));
    EXPECT_TRUE(SetToolTip(dialog.GetDlgItem(201), "刷新"));
    EXPECT_TRUE(SetToolTip(dialog.GetDlgItem(204), "隐藏的"));
    // Nothing is logged yet, though all three calls succeeded.
    EXPECT_TRUE(Events.Lines().empty());
    ShowWindow(hwnd, SW_SHOW);
    EXPECT_TRUE(Logged("control picture CIconDlg 201 " + quotedIcon));
    EXPECT_TRUE(Logged("control tooltip CIconDlg 201 \"" + std::string(Utf8(u8"刷新")) + "\""));
    // Control 204 stays hidden when its dialog shows, so its tip is not logged yet.
    EXPECT_FALSE(Events.Contains(std::regex("CIconDlg 204")));
    // A control shown later tells its tip as it appears.
    ShowWindow(dialog.GetDlgItem(204), SW_SHOW);
    EXPECT_TRUE(Logged("control tooltip CIconDlg 204 \"" + std::string(Utf8(u8"隐藏的")) + "\""));

    // One step of a sequence on the same dialog. The cases run in order, so each starts from the
    // state the last accepted case left.
    struct Case {
        const char* What;
        int Id;
        std::filesystem::path File;
        bool Accepted;
        const char* Line; // the line it adds, or nullptr
        int Size = 0;
    };
    const std::string quotedPath = "control picture CIconDlg 202 " + quotedIcon;
    // The logged line holds only the path, so the size-16 case logs the same text as the first
    // case. The same file with the same size logs nothing, and rejected cases leave path and size
    // as they were.
    const Case cases[] = {
        {"a picture control takes a file", 202, icon, true, quotedPath.c_str()},
        {"the same file again changes nothing", 202, icon, true, nullptr},
        {"a file that cannot be read", 202, Folder / "missing.png", false, nullptr},
        {"a label has no picture", 203, icon, false, nullptr},
        {"a size of its own", 202, icon, true, quotedPath.c_str(), 16},
        {"a negative size", 202, icon, false, nullptr, -1},
        {"an empty path removes the picture", 201, {}, true, "control picture CIconDlg 201 \"\""},
    };
    for (const Case& c : cases) {
        const HWND control = dialog.GetDlgItem(c.Id);
        // State is read before and after so a rejected call can be shown to change nothing.
        const auto before = *GetWindowState(control);
        const std::size_t lines = Events.Lines().size();
        EXPECT_EQ(SetPictureFile(control, c.File, c.Size), c.Accepted) << c.What;
        const auto after = *GetWindowState(control);
        EXPECT_EQ(after.PictureFile, c.Accepted ? c.File : before.PictureFile) << c.What;
        EXPECT_EQ(after.PictureSize, c.Accepted ? c.Size : before.PictureSize) << c.What;
        const auto logged = Events.Lines();
        // Exactly one new line for a case with a Line, none otherwise.
        ASSERT_EQ(logged.size(), lines + (c.Line ? 1 : 0)) << c.What;
        if (c.Line) {
            EXPECT_EQ(logged.back(), c.Line) << c.What;
        }
    }

    // A tip changes once; the same text again logs nothing; an empty one removes it.
    const std::size_t lines = Events.Lines().size();
    EXPECT_TRUE(SetToolTip(dialog.GetDlgItem(201), "刷新"));
    // The same text again adds no line.
    EXPECT_EQ(Events.Lines().size(), lines);
    EXPECT_TRUE(SetToolTip(dialog.GetDlgItem(201), ""));
    EXPECT_EQ(Events.Lines().back(), "control tooltip CIconDlg 201 \"\"");
    // An empty tip removes the tip and logs an empty quoted text.
    EXPECT_EQ(GetWindowState(dialog.GetDlgItem(201))->ToolTip, "");
    // A null handle is refused.
    EXPECT_FALSE(SetToolTip(HWND{}, "x"));
}

// A frame that tells the sizes it hears of.
class SizedFrame : public Window {
public:
    // Rect holds left, top, right and bottom, so this frame starts 400 by 300 at 10, 10.
    SizedFrame() : Window("CSizedFrame") {
        CreateEx(CreateParams{"框", WS_OVERLAPPEDWINDOW, Rect{10, 10, 410, 310}, {}, 0});
    }
    std::vector<std::pair<int, int>> Sizes;

protected:
    // Records each WM_SIZE's width and height from the low and high words of lParam, then lets
    // Window handle the message.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SIZE)
            Sizes.emplace_back(LoWord(static_cast<WPARAM>(lParam)), HiWord(static_cast<WPARAM>(lParam)));
        return Window::WindowProc(message, wParam, lParam);
    }
};

TEST(PersonInput, MovesAndResizesShownTopLevelWindowsOnly) {
    EventRecorder events;
    SizedFrame frame;
    const HWND hwnd = frame.GetSafeHwnd();
    // Move refuses a window that is not shown.
    EXPECT_FALSE(input::Move(hwnd, Rect{0, 0, 100, 100})) << "a hidden window";
    ShowWindow(hwnd, SW_SHOW);
    // Sizes from creating and showing are dropped, so only those caused by the moves below remain.
    frame.Sizes.clear();

    // Moved only: no WM_SIZE. Resized: WM_SIZE. Disabled (under a modal box): the window manager
    // still moves it.
    ASSERT_TRUE(input::Move(hwnd, Rect{50, 60, 450, 360}));
    // The move arrives through the message queue, so it is pumped before the checks.
    Pump();
    EXPECT_EQ(GetWindowRect(hwnd), (Rect{50, 60, 450, 360}));
    // From 400 by 300 to 400 by 300: the size is unchanged, so no WM_SIZE.
    EXPECT_TRUE(frame.Sizes.empty());
    EnableWindow(hwnd, false);
    ASSERT_TRUE(input::Move(hwnd, Rect{50, 60, 650, 460}));
    Pump();
    EXPECT_EQ(GetWindowRect(hwnd), (Rect{50, 60, 650, 460}));
    // 650 - 50 = 600 and 460 - 60 = 400: the new size is sent once and logged as left, top, width
    // and height.
    EXPECT_EQ(frame.Sizes, (std::vector<std::pair<int, int>>{{600, 400}}));
    EXPECT_TRUE(events.Contains(std::regex("^window moved CSizedFrame 50 60 600 400$")));

    const HWND control = CreateControl(hwnd, ControlKind::Button, 7, "按钮", Rect{0, 0, 40, 20});
    const auto refused = input::Move(control, Rect{0, 0, 10, 10});
    ASSERT_FALSE(refused);
    // A child control is refused, with a message that says why.
    EXPECT_NE(refused.GetError().Message.find("not a top-level window"), std::string::npos);
    EXPECT_FALSE(input::Move(HWND{}, Rect{0, 0, 10, 10}));
    // Right and bottom smaller than left and top give a negative width and height.
    EXPECT_FALSE(input::Move(hwnd, Rect{10, 10, 0, 0})) << "a negative size";
}

} // namespace
