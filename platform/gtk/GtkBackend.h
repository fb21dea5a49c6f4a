#pragma once
// The desktop backend: the window model shown as real windows on GTK 3, which runs on a thread of
// its own. Program threads may wait for that thread; it never waits for them: a person's input is
// posted to the thread that owns the window, and decisions the program must make (a navigation's
// cancel flag, a message box's answer) come back later.
#include "platform/Backend.h"
#include "platform/Expected.h"
#include "platform/gtk/BrowserView.h"
#include "platform/gtk/Images.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace plat::gtk {

class Desktop;
class UiThread;

struct Options {
    std::span<const EmbeddedImage> Images; // the program's bitmaps and icons (ProgramImages())
    BrowserViewFactory BrowserViews;       // web views of browser controls; empty: the address view
};

class DesktopBackend final : public Backend {
public:
    // Opens the display (DISPLAY) and starts GTK's thread; an error when there is no display. Install
    // the result with plat::InstallBackend before windows exist.
    static Expected<std::shared_ptr<DesktopBackend>> Start(Options options);
    ~DesktopBackend() override; // closes every window and ends GTK's thread

    void ModelChanged(HWND hwnd, Change what) override;
    void ShowMessageBox(const MessageBoxRequest& request) override;
    void ShowFileDialog(const FileDialogRequest& request) override;
    void ShowPopupMenu(HWND owner, const Menu& popup, Point at) override;
    void BrowserNavigate(HWND browser, const std::string& gbkUrl) override;
    Rect WorkArea() override;
    Point CursorPos() override;
    Point DialogBaseUnits(const std::string& gbkFontName, int pointSize) override;

    // For tests and screenshots: waits until every change announced so far is mirrored and the
    // display server has taken it.
    void Flush();
    // Where a control, or a top-level window's client area, is on the screen while it is shown.
    std::optional<Rect> ScreenRect(HWND hwnd);
    // For tests: what a control's widget holds that a screenshot cannot tell for sure.
    struct WidgetFacts {
        std::string ToolTip;    // UTF-8; empty: none
        std::string FontFamily; // the font its texts are drawn in
        int FontPixels = 0;
    };
    std::optional<WidgetFacts> Inspect(HWND control);

private:
    explicit DesktopBackend(Options options);

    Options Settings;
    std::unique_ptr<UiThread> Ui;
    std::unique_ptr<Desktop> Desk; // made, used and destroyed on GTK's thread only
    std::mutex UnitsMutex;         // guards Units
    std::map<std::pair<std::string, int>, Point> Units;
};

} // namespace plat::gtk
