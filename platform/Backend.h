#pragma once
// What a display backend offers the platform, and what the platform tells it. The model in
// platform/ is the truth; a backend mirrors it (reading GetWindowState and the control getters when it
// hears of a change) and turns a person's input into calls of platform/Input.h. A backend never waits
// for a program thread; program threads may wait for it.
#include "platform/FileDialog.h"
#include "platform/Geometry.h"
#include "platform/Message.h"
#include "platform/Resources.h"
#include "platform/Window.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace plat {

// A copy of one window's state in the model.
struct WindowState {
    HWND Hwnd;
    HWND Parent;
    ThreadId Thread = 0;
    std::string ClassName;
    std::string Text; // GBK: a title or a control's text
    ControlKind Kind = ControlKind::Window;
    int Id = 0;
    std::uint32_t Style = 0;
    bool Shown = false; // its own flag; IsWindowVisible also asks its parents
    bool Enabled = true;
    ShowState Show = ShowState::Normal;
    Rect Bounds;
    int Check = 0;
    int Picture = 0;
    int Icon = 0;
    std::filesystem::path PictureFile; // a button's or picture's image file (empty: none)
    int PictureSize = 0;               // its width and height in pixels; 0: as large as fits
    std::string ToolTip;               // GBK; empty: none
    Colour TextColour;
    bool Notify = false;
    bool DefaultButton = false;
    std::string FontName; // GBK: the template's font of a window built from one
    int FontSize = 0;     // its points; 0: the backend's own dialog font
    bool Dialog = false;  // Enter presses the default button, Escape cancels (IDCANCEL)
};
std::optional<WindowState> GetWindowState(HWND hwnd);

// A change of the model, for a backend to mirror. `What` says what changed; the backend reads the
// new state from the model.
enum class Change {
    Created,
    Destroyed,
    Shown,
    Hidden,
    ShowState,
    Text,
    Enabled,
    Bounds,
    Check,
    Picture,
    ToolTip,
    Icon,
    Colour,
    Foreground,
    Focus,
    ListRows,
    StatusPanes,
    Progress,
    Balloon,
    Tray,
    MenuBar,
    Background,
};

struct MessageBoxRequest {
    HWND Box; // the box's own handle; answer with input::AnswerMessageBox(Box, id)
    HWND Owner;
    std::string Text;    // GBK
    std::string Caption; // GBK
    UINT Type = 0;
};

struct FileDialogRequest {
    HWND Dialog; // answer with input::AnswerFileDialog(Dialog, ...)
    HWND Owner;
    OpenFileRequest Request;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Called on the thread that made the change, with no platform lock held; must not block.
    virtual void ModelChanged(HWND hwnd, Change what) = 0;

    // A modal box or dialog opened; the backend answers it later, from any thread.
    virtual void ShowMessageBox(const MessageBoxRequest& request) = 0;
    virtual void ShowFileDialog(const FileDialogRequest& request) = 0;
    // A pop-up menu opened; a choice is given with input::MenuCommand.
    virtual void ShowPopupMenu(HWND owner, const Menu& popup, Point at) = 0;
    // The browser control should load `url`; before it starts, the backend asks the program with
    // input::BrowserBeforeNavigate and goes on only when allowed.
    virtual void BrowserNavigate(HWND browser, const std::string& gbkUrl) = 0;

    virtual Rect WorkArea() = 0;
    virtual Point CursorPos() = 0;
    // Pixels per 4 horizontal and 8 vertical dialog units for a dialog font.
    virtual Point DialogBaseUnits(const std::string& gbkFontName, int pointSize) = 0;
};

// The backend for when there is no person: message boxes take their default button at once, file
// dialogs are cancelled, menus and navigations are only logged, the work area is 1280 x 800. It is
// installed until another backend is.
class NoDisplayBackend : public Backend {
public:
    void ModelChanged(HWND hwnd, Change what) override;
    void ShowMessageBox(const MessageBoxRequest& request) override;
    void ShowFileDialog(const FileDialogRequest& request) override;
    void ShowPopupMenu(HWND owner, const Menu& popup, Point at) override;
    void BrowserNavigate(HWND browser, const std::string& gbkUrl) override;
    Rect WorkArea() override;
    Point CursorPos() override;
    Point DialogBaseUnits(const std::string& gbkFontName, int pointSize) override;
};

// Installs a backend for the process (nullptr: the NoDisplayBackend). Install before windows exist.
void InstallBackend(std::shared_ptr<Backend> backend);
Backend& GetBackend();

} // namespace plat
