/*
 * Keeps the GTK widgets that mirror the window model, keyed by handle value, and routes each model
 * change to them or to the balloon tips, tray icons and modal boxes. Create builds a widget only
 * for a window whose parent already has one, then syncs it and refreshes its other parts; Destroy
 * removes a window's descendants first and unlinks it from its parent. The remaining methods
 * answer queries for the cursor, the work area and a window's top-level GTK window.
 */
#include "platform/gtk/Desktop.h"

#include "platform/WindowModel.h"
#include "platform/gtk/BalloonTips.h"
#include "platform/gtk/BrowserControl.h"
#include "platform/gtk/Menus.h"
#include "platform/gtk/ModalBoxes.h"
#include "platform/gtk/TopWindow.h"
#include "platform/gtk/TrayIcons.h"

#include <gtk/gtk.h>

namespace plat::gtk {

Desktop::Desktop(std::shared_ptr<Mailbox> box, std::span<const EmbeddedImage> images,
                 BrowserViewFactory views)
    : BrowserViews(std::move(views)), Mail(std::move(box)), Store(images),
      Balloons(std::make_unique<BalloonTips>(*this)), Tray(std::make_unique<TrayIcons>(Store)),
      Boxes(std::make_unique<ModalBoxes>(*this)) {}

Desktop::~Desktop() {
    // The helpers, which hold this desktop and GTK windows of their own, go before the widgets.
    Boxes.reset();
    Balloons.reset();
    Tray.reset();
    // Children before their parents: a parent's GTK widget takes its children's with it.
    while (!Widgets.empty()) {
        // Each pass picks a top-level window or one whose parent is gone, and Destroy removes it
        // with its whole subtree, so the map shrinks every pass.
        HWND top;
        for (auto& [value, widget] : Widgets) {
            if (widget->IsTop() || !Find(widget->State().Parent)) {
                top = widget->Hwnd();
                break;
            }
        }
        Destroy(top);
    }
}

void Desktop::Moved(HWND top) {
    Balloons->Update(top);
}

void Desktop::PresentModal(HWND top) {
    // A modal box of top comes first; otherwise the search stops at the first shown, enabled
    // window owned by top, presenting it only if it is a TopWindow.
    if (Boxes->Present(top))
        return;
    for (HWND other : EnumTopLevelWindows()) {
        const auto state = GetWindowState(other);
        if (state && state->Parent == top && state->Shown && state->Enabled) {
            if (auto* owned = dynamic_cast<TopWindow*>(Find(other)))
                owned->Present();
            return;
        }
    }
}

Widget* Desktop::Find(HWND hwnd) {
    auto found = Widgets.find(hwnd.Value);
    return found == Widgets.end() ? nullptr : found->second.get();
}

GtkWidget* Desktop::WindowOf(HWND hwnd) {
    Widget* widget = Find(hwnd);
    // Parents are walked up to a top-level widget; a broken chain gives null.
    while (widget && !widget->IsTop())
        widget = Find(widget->State().Parent);
    return widget ? widget->Root() : nullptr;
}

void Desktop::Changed(HWND hwnd, Change what) {
    switch (what) {
    case Change::Created:
        Create(hwnd);
        return;
    case Change::Destroyed:
        // The box and balloon of the window are dropped before its widget.
        Boxes->Ended(hwnd);
        Balloons->Forget(hwnd);
        Destroy(hwnd);
        return;
    case Change::Tray:
        Tray->Update();
        return;
    case Change::Balloon:
        Balloons->Update(hwnd);
        return;
    case Change::Focus:
        if (Widget* widget = Find(hwnd); widget && widget->Focusable()) {
            // MirroringFocus is true only during the grab, marking focus that came from the model.
            MirroringFocus = true;
            gtk_widget_grab_focus(widget->Focusable());
            MirroringFocus = false;
        }
        return;
    case Change::Foreground:
    case Change::ListRows:
    case Change::StatusPanes:
    case Change::Progress:
    case Change::Background:
    case Change::MenuBar:
        if (Widget* widget = Find(hwnd))
            widget->Refresh(what);
        return;
    default:
        break;
    }
    Widget* widget = Find(hwnd);
    const auto state = widget ? GetWindowState(hwnd) : std::nullopt;
    if (!state)
        return;
    widget->Sync(*state);
    // A child that moves or is shown or hidden may carry the control a balloon points at, so its
    // top-level's balloon is placed again.
    if (what == Change::Shown || what == Change::Hidden || what == Change::ShowState ||
        what == Change::Bounds) {
        const HWND top = widget->IsTop() ? hwnd : GetTopLevel(hwnd);
        Balloons->Update(top);
    }
}

void Desktop::Create(HWND hwnd) {
    if (Find(hwnd))
        return;
    const auto state = GetWindowState(hwnd);
    const bool special = detail::Read(hwnd, [](const detail::WindowRecord& r) {
                             return r.Kind != detail::Special::None;
                         }).value_or(true);
    if (!state || special)
        return; // gone already, or a message box or file dialog (shown by ModalBoxes)
    const bool child = state->Style & WS_CHILD;
    Widget* parent = child ? Find(state->Parent) : nullptr;
    if (child && !parent)
        return; // its parent was never shown here
    auto widget = MakeWidget(*this, *state);
    Widget* made = widget.get();
    Widgets.emplace(hwnd.Value, std::move(widget));
    if (parent)
        parent->Children.push_back(hwnd);
    made->Sync(*state);
    // What else the window may already have (a background, a menu bar, rows...).
    for (Change part :
         {Change::Background, Change::MenuBar, Change::ListRows, Change::StatusPanes, Change::Progress})
        made->Refresh(part);
}

void Desktop::Destroy(HWND hwnd) {
    Widget* widget = Find(hwnd);
    if (!widget)
        return;
    // A copy, since each child's Destroy erases itself from this list.
    for (HWND child : std::vector<HWND>(widget->Children))
        Destroy(child);
    if (Widget* parent = Find(widget->State().Parent))
        std::erase(parent->Children, hwnd);
    Widgets.erase(hwnd.Value);
}

void Desktop::AfterOwner(HWND hwnd, Task then) {
    // The window's thread handles its queue in order: once this task has run there, everything
    // posted before it has been handled too.
    auto back = [box = Mail, then]() mutable { box->Post(std::move(then)); };
    // If the owner's queue cannot take the task, it runs from the mailbox without waiting.
    if (!detail::PostToOwner(hwnd, back))
        Mail->Post(then);
}

void Desktop::Settled(HWND hwnd) {
    Widget* widget = Find(hwnd);
    // Pending counts unsettled operations: from 2, the first call leaves 1 and returns, the second
    // reaches 0 and resyncs.
    if (!widget || --widget->Pending > 0)
        return;
    if (const auto state = GetWindowState(hwnd)) {
        widget->Sync(*state);
        widget->Refresh(Change::ListRows);
    }
}

void Desktop::ShowMessageBox(const MessageBoxRequest& request) {
    Boxes->ShowMessageBox(request);
}

void Desktop::ShowFileDialog(const FileDialogRequest& request) {
    Boxes->ShowFileDialog(request);
}

void Desktop::ShowPopupMenu(HWND owner, const Menu& popup, Point at) {
    // The program shows its menus in answer to a click, usually on its notification-area icon.
    PopupMenu(popup, owner, at, WindowOf(owner), Tray->LastClick());
}

void Desktop::BrowserNavigate(HWND browser, const std::string& gbkUrl) {
    if (auto* control = dynamic_cast<BrowserControl*>(Find(browser)))
        control->Navigate(gbkUrl);
}

Point Desktop::CursorPos() {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    int x = 0;
    int y = 0;
    if (pointer)
        gdk_device_get_position(pointer, nullptr, &x, &y);
    return Point{x, y};
}

Rect Desktop::WorkArea() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor)
        monitor = gdk_display_get_monitor(display, 0);
    // Without any monitor a 1280×800 area is assumed.
    if (!monitor)
        return Rect{0, 0, 1280, 800};
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // Width and height become right and bottom edges: 0, 27, 1920, 1053 gives {0, 27, 1920, 1080}.
    return Rect{area.x, area.y, area.x + area.width, area.y + area.height};
}

} // namespace plat::gtk
