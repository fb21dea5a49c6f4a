#pragma once
// Windows and the window model. The model held here is the truth about every window (class name,
// text, visibility, enabled state, position, show state, check state, pictures, colours, properties);
// backends mirror it and turn a person's input into messages posted to the owning thread.
//
// Threads: a window belongs to the thread that created it; its procedure runs only there. Any thread
// may read the model. Changes requested from another thread (show, hide, enable, set text, move) are
// carried to the owner and wait there like SendMessage, so the owner's notifications (WM_SHOWWINDOW,
// WM_SIZE, WM_ENABLE) run on the owner. Creating and destroying windows happens on the owner thread.
#include "platform/Geometry.h"
#include "platform/Message.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Window styles (the bits of the system's design that matter here).
inline constexpr std::uint32_t WS_OVERLAPPED = 0x00000000;
inline constexpr std::uint32_t WS_POPUP = 0x80000000;
inline constexpr std::uint32_t WS_CHILD = 0x40000000;
inline constexpr std::uint32_t WS_MINIMIZE = 0x20000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_DISABLED = 0x08000000;
inline constexpr std::uint32_t WS_MAXIMIZE = 0x01000000;
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000;
inline constexpr std::uint32_t WS_BORDER = 0x00800000;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr std::uint32_t WS_GROUP = 0x00020000;
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000;
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;
inline constexpr std::uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr std::uint32_t DS_MODALFRAME = 0x00000080;  // dialogs
inline constexpr std::uint32_t DS_CENTER = 0x00000800;      // dialogs: centred in the work area
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x00000080; // edits: scroll horizontally

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// What a window is. Top-level and plain child windows are `Window`; the rest are controls.
enum class ControlKind {
    Window,    // a top-level or plain child window
    Label,     // static text
    Static,    // static text that notifies clicks (STN_CLICKED)
    Picture,   // static showing a bitmap resource; may notify clicks
    Link,      // hyperlink static: notifies clicks, drawn as a link with the hand cursor
    Edit,      // single-line edit
    Password,  // single-line edit that shows bullets
    Button,    // push button
    CheckBox,  // automatic check box: a click toggles it
    Radio,     // automatic radio button: a click checks it and clears the others of its group
    GroupBox,  // frame with a caption
    ListView,  // report list with virtual rows (platform/ListView.h)
    Progress,  // progress bar (platform/Progress.h)
    StatusBar, // status bar with panes (platform/StatusBar.h)
    Browser,   // embedded web browser (platform/Browser.h)
};

// The current show state of a top-level window.
enum class ShowState { Normal, Minimized, Maximized };

// A window of the program. Derive and override WindowProc; call the base for what you do not handle.
// The object owns its window: destroying the object destroys the window. Objects are created and
// destroyed on their window's thread.
class Window {
public:
    // `className` names the window in the event log and the action script ("CMainFrame").
    explicit Window(std::string className);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    struct CreateParams {
        std::string Title; // GBK
        std::uint32_t Style = WS_OVERLAPPEDWINDOW;
        Rect Bounds; // pixels; for a child, relative to the parent
        HWND Parent; // owner of a top-level window, parent of a child
        int Id = 0;  // control id of a child
    };

    // What a dialog template adds to a window: its font and the dialog keys.
    struct TemplateParams {
        std::string FontName; // GBK
        int FontSize = 0;     // points; 0: the backend's own dialog font
        bool Dialog = false;  // Enter presses the default button, Escape sends IDCANCEL
    };

    // Creates the window on the calling thread and sends it WM_CREATE; false (and no window) when
    // WM_CREATE returns -1 or the window exists already. Shown at once when the style has WS_VISIBLE.
    bool CreateEx(const CreateParams& params);
    bool CreateEx(const CreateParams& params, const TemplateParams& look);
    bool DestroyWindow();

    HWND GetSafeHwnd() const { return Hwnd; }
    const std::string& ClassName() const { return Class; }

    // Calls WindowProc directly (the same thread's SendMessage).
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // The platform's default handling: WM_CLOSE destroys the window; WM_SYSCOMMAND minimises,
    // maximises, restores or closes; everything else gives 0.
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

    // Called after WM_DESTROY, when the handle is gone; a window that owns itself deletes itself here.
    virtual void PostNcDestroy() {}

private:
    friend struct WindowAccess;
    std::string Class;
    HWND Hwnd;
};

// Creates a control (a child window without a C++ object of its own) on the calling thread, which
// must own the parent. Its notifications reach the parent as WM_COMMAND or WM_NOTIFY.
HWND CreateControl(HWND parent, ControlKind kind, int id, std::string_view gbkText, const Rect& bounds,
                   std::uint32_t style = WS_CHILD | WS_VISIBLE);

// Window operations. Any thread may call them (see above); they fail with false / empty results when
// the window does not exist.
bool IsWindow(HWND hwnd);
bool DestroyWindow(HWND hwnd);             // on the owner thread only
bool ShowWindow(HWND hwnd, int swCommand); // returns whether it was visible before
bool IsWindowVisible(HWND hwnd);           // it and all its parents are shown
bool EnableWindow(HWND hwnd, bool enable); // returns whether it was disabled before
bool IsWindowEnabled(HWND hwnd);
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
bool SetWindowText(HWND hwnd, std::string_view gbkText);
std::string GetWindowText(HWND hwnd); // GBK
std::string GetClassName(HWND hwnd);
bool MoveWindow(HWND hwnd, const Rect& bounds);
Rect GetWindowRect(HWND hwnd); // top-level: screen pixels; child: relative to its parent
Rect GetClientRect(HWND hwnd); // (0, 0, width, height)
bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetFocus(HWND hwnd); // returns the window that had the focus (within the same top-level window)
HWND GetFocus();          // of the calling thread's windows
HWND GetParent(HWND hwnd);
HWND GetTopLevel(HWND hwnd);
ThreadId GetWindowThreadId(HWND hwnd);
bool SetWindowIcon(HWND hwnd, int iconId); // an icon resource id

// Properties: named integer values on a window (the single-instance marker lives here).
bool SetProp(HWND hwnd, std::string_view name, std::intptr_t value);
std::intptr_t GetProp(HWND hwnd, std::string_view name); // 0 when absent
std::intptr_t RemoveProp(HWND hwnd, std::string_view name);

// Top-level windows in the platform's order (most recently created first), visible or not.
std::vector<HWND> EnumTopLevelWindows();
// The first top-level window whose class name, or else whose exact title (GBK), is `nameOrTitle`;
// a shown window before a hidden one.
HWND FindTopLevelWindow(std::string_view nameOrTitle);
std::vector<HWND> GetChildWindows(HWND parent); // in creation order

// Dialog-style access to controls by id.
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND control);
bool SetDlgItemText(HWND parent, int id, std::string_view gbkText);
std::string GetDlgItemText(HWND parent, int id);

} // namespace plat
