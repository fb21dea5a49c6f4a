#pragma once
// The GTK thread's mirror of the window model: a widget per window and control, made, changed and
// destroyed as the model announces changes; the boxes, menus, balloons and notification-area icons
// the platform asks for. GTK thread only, except where said.
#include "platform/Backend.h"
#include "platform/gtk/BrowserView.h"
#include "platform/gtk/ImageStore.h"
#include "platform/gtk/Styles.h"
#include "platform/gtk/UiThread.h"
#include "platform/gtk/Widget.h"

#include <functional>
#include <memory>
#include <span>
#include <unordered_map>

namespace plat::gtk {

class BalloonTips;
class ModalBoxes;
class TrayIcons;

class Desktop {
public:
    Desktop(std::shared_ptr<Mailbox> box, std::span<const EmbeddedImage> images, BrowserViewFactory views);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    void Changed(HWND hwnd, Change what);
    void ShowMessageBox(const MessageBoxRequest& request);
    void ShowFileDialog(const FileDialogRequest& request);
    void ShowPopupMenu(HWND owner, const Menu& popup, Point at);
    void BrowserNavigate(HWND browser, const std::string& gbkUrl);
    Point CursorPos();
    Rect WorkArea();

    // A top-level window moved or was mapped: what hangs on it (its balloon) follows.
    void Moved(HWND top);
    // A person clicked a disabled top-level window: the box or window that disables it comes forward.
    void PresentModal(HWND top);

    Widget* Find(HWND hwnd);
    // The GtkWindow of the top-level window above `hwnd` (itself when top-level), or nullptr.
    GtkWidget* WindowOf(HWND hwnd);
    ImageStore& Images() { return Store; }
    Styles& Sheet() { return Look; }
    const std::shared_ptr<Mailbox>& Box() const { return Mail; }

    // Runs `then` on the GTK thread once the thread of `hwnd` has handled everything posted to it so
    // far (at once when the window is gone).
    void AfterOwner(HWND hwnd, Task then);

    // True while the program's own focus change is being mirrored, so it is not reported back.
    bool MirroringFocus = false;
    // Makes the web views of browser controls (nullptr: the address view).
    const BrowserViewFactory BrowserViews;

private:
    void Create(HWND hwnd);
    void Destroy(HWND hwnd);
    void Settled(HWND hwnd);
    friend class Widget;

    std::shared_ptr<Mailbox> Mail;
    ImageStore Store;
    Styles Look; // before the widgets that use it
    std::unordered_map<std::uint32_t, std::unique_ptr<Widget>> Widgets;
    std::unique_ptr<BalloonTips> Balloons;
    std::unique_ptr<TrayIcons> Tray;
    std::unique_ptr<ModalBoxes> Boxes;
};

} // namespace plat::gtk
