#pragma once
// Inside the platform: the window model, one table of every window's state. Not for product code
// (use Window.h and the control headers).
//
// One mutex guards the whole table; it is held only to read or change records, never while calling
// a window procedure, a backend, the event log or anything that could wait.
#include "platform/Backend.h"
#include "platform/Balloon.h"
#include "platform/Browser.h"
#include "platform/ListView.h"
#include "platform/Resources.h"
#include "platform/StatusBar.h"
#include "platform/ThreadQueue.h"
#include "platform/TrayIcon.h"
#include "platform/Window.h"

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat::detail {

struct ListData {
    std::vector<ListColumn> Columns;
    ListCellSource Source; // called on the owner thread only
    std::vector<std::vector<std::string>> Rows;
    int Focused = -1;
    std::string EmptyText;
};

struct ProgressData {
    int Low = 0;
    int High = 100;
    int Step = 10;
    int Pos = 0;
};

struct BrowserData {
    BrowserEvents* Events = nullptr; // owner thread only
    std::string Url;
    std::string Title;
};

struct BalloonData {
    HWND Control;
    std::string Title;
    std::string Text;
    BalloonIcon Icon = BalloonIcon::None;
};

// What kind of top-level record: an ordinary window, or the box of a modal message box / file dialog,
// which has its own event lines.
enum class Special { None, MessageBox, FileDialog };

struct WindowRecord {
    WindowState State;
    Window* Object = nullptr; // the C++ window; null for controls and special boxes
    Special Kind = Special::None;
    std::vector<HWND> Children;
    std::map<std::string, std::intptr_t, std::less<>> Props;
    ListData List;
    std::vector<StatusPane> Panes;
    ProgressData Progress;
    BrowserData Browser;
    std::optional<BalloonData> Balloon; // top-level windows
    std::optional<Menu> MenuBar;
    std::filesystem::path BackgroundFile;
    int BackgroundBitmap = 0;
    UINT BoxType = 0;    // message boxes: MB_* type
    int ModalAnswer = 0; // special boxes: the answer, once given
    bool Answered = false;
    std::optional<OpenFileResult> FileAnswer;
};

struct Model {
    std::mutex Mutex;
    std::unordered_map<std::uint32_t, WindowRecord> Windows;
    std::vector<HWND> TopLevel; // most recently created first
    HWND Foreground;
    HWND Focus;
    std::vector<TrayIconState> Tray;
    std::uint32_t NextHandle = 1;
};

Model& TheModel();

// The record of a window, or nullptr; the caller holds the model mutex.
WindowRecord* Find(Model& model, HWND hwnd);
// The top-level window above `hwnd` (itself when top-level); the caller holds the model mutex.
HWND TopLevelOf(Model& model, HWND hwnd);
// Shown itself and all its parents; the caller holds the model mutex.
bool VisibleLocked(Model& model, HWND hwnd);

// Reads one record under the lock; nullopt when the window does not exist.
template <class F>
auto Read(HWND hwnd, F f) -> std::optional<decltype(f(std::declval<const WindowRecord&>()))> {
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    if (const WindowRecord* record = Find(model, hwnd))
        return f(*record);
    return std::nullopt;
}

ThreadId OwnerOf(HWND hwnd); // 0 when the window does not exist

// Runs `work` on the window's thread (directly when that is the calling thread, else waiting for it
// like SendMessage). False when the window does not exist.
bool OnOwner(HWND hwnd, const std::function<void()>& work);

// Posts `work` to the window's thread. False when the window does not exist.
bool PostToOwner(HWND hwnd, std::function<void()> work);

// How event lines name a window: a program window by its class, a control by the class of the nearest
// program window above it and its id ("CLASS ID").
std::string EventName(HWND hwnd);
std::string NameLocked(Model& model, HWND hwnd); // the caller holds the model mutex

// Changes a record on the window's thread. When `change` reports a change and the window can be seen,
// logs the line `describe` builds (under the model mutex; it may return "" for no line), and tells the
// backend. False when the window does not exist.
bool Mutate(HWND hwnd, Change what, const std::function<bool(WindowRecord&)>& change,
            const std::function<std::string(Model&, const WindowRecord&)>& describe);

// Tells the backend and logs `line` (when not empty). No model lock may be held.
void Announce(HWND hwnd, Change what, const std::string& line);

// Field forms of event lines: a control's text (a password's as one * per character), a status
// pane's line, a colour as #RRGGBB.
std::string MaskedText(const WindowState& state);
std::string PaneLine(const std::string& barName, int index, const StatusPane& pane);
std::string ColourText(Colour colour);
// A control's picture file and tool-tip lines.
std::string PictureFileLine(const std::string& name, const WindowState& state);
std::string ToolTipLine(const std::string& name, const WindowState& state);
// The lines of what a control shows beyond its text and state (picture file, tool-tip), for when it
// comes into view; the caller holds the model mutex.
std::vector<std::string> AttachmentLines(Model& model, const WindowRecord& control);

// A menu's items as event-line fields: 32807 "打开" default, "常用软件" [32784 "设置"], -
std::string MenuItemsText(const std::vector<MenuItem>& items);

// Lines describing what a person sees of a newly shown top-level window: its menu bar and its
// controls.
std::vector<std::string> SnapshotLines(HWND topLevel);

// A list's visible cells of rows first..last (all with -1, -1) as event lines; "list empty" when it
// has no rows.
std::vector<std::string> ListLines(HWND list, int first = -1, int last = -1);

// Creates a record on the calling thread; the caller fills it in `init` (under the lock).
HWND NewRecord(HWND parent, const std::function<void(WindowRecord&)>& init);
// Removes a window and its children from the model (after their WM_DESTROY).
void RemoveRecords(HWND hwnd);

} // namespace plat::detail
