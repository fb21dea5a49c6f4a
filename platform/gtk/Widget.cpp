/*
 * Mirrors one window's model state onto a GTK widget. Sync compares the new state with the one
 * mirrored last: Place handles a child's position, size, visibility, sensitivity and tip inside
 * its parent's layout, and the subclass's Apply handles the rest of its kind. Acted counts a
 * person's unhandled actions and schedules Desktop::Settled for the window. MakeWidget picks the
 * subclass from the window's style and Kind.
 */
#include "platform/gtk/Widget.h"

#include "platform/gtk/Desktop.h"
#include "platform/gtk/Texts.h"

#include <algorithm>
#include <gtk/gtk.h>

namespace plat::gtk {

Widget::Widget(Desktop& desktop, const WindowState& state) : Desk(desktop), Mirrored(state) {}

// Widgets that never received a root have nothing to release.
Widget::~Widget() {
    if (!RootWidget)
        return;
    gtk_widget_destroy(RootWidget);
    // Drops the reference taken in SetRoot, after the widget has been destroyed.
    g_object_unref(RootWidget);
}

bool Widget::IsTop() const {
    return !(Mirrored.Style & WS_CHILD);
}

void Widget::SetRoot(GtkWidget* root) {
    RootWidget = root;
    // Sinks the floating reference, so the root outlives removal from or re-adding to a parent;
    // the destructor releases it.
    g_object_ref_sink(root);
}

void Widget::Sync(const WindowState& now) {
    // On the first Sync `before` is null, so Place and Apply set every property; later only fields
    // that differ are touched.
    const WindowState* before = Synced ? &Mirrored : nullptr;
    if (!IsTop())
        Place(now, before);
    Apply(now, before);
    // Assigned only after Apply: `before` points at Mirrored, and updating it first would make
    // every field compare equal.
    Mirrored = now;
    Synced = true;
}

void Widget::Place(const WindowState& now, const WindowState* before) {
    Widget* parent = Desk.Find(now.Parent);
    GtkWidget* area = parent ? parent->Area() : nullptr;
    // The widget stays unparented until a Sync finds the parent's area; that Sync then puts it at
    // its current Bounds.
    if (!area || !RootWidget)
        return;
    // The first placement puts it; later ones move it only when the top-left corner changed.
    if (!gtk_widget_get_parent(RootWidget))
        gtk_layout_put(GTK_LAYOUT(area), RootWidget, now.Bounds.Left, now.Bounds.Top);
    else if (!before || before->Bounds.Left != now.Bounds.Left || before->Bounds.Top != now.Bounds.Top)
        gtk_layout_move(GTK_LAYOUT(area), RootWidget, now.Bounds.Left, now.Bounds.Top);
    if (!before || before->Bounds != now.Bounds)
        gtk_widget_set_size_request(RootWidget, std::max(now.Bounds.Width(), 0),
                                    std::max(now.Bounds.Height(), 0));
    if (!before || before->Shown != now.Shown)
        gtk_widget_set_visible(RootWidget, now.Shown);
    if (!before || before->Enabled != now.Enabled)
        gtk_widget_set_sensitive(RootWidget, now.Enabled);
    if (!before || before->ToolTip != now.ToolTip)
        gtk_widget_set_tooltip_text(RootWidget, now.ToolTip.empty() ? nullptr : Shown(now.ToolTip).c_str());
}

void Widget::Acted(bool reported) {
    // Each action raises Pending; Desktop::Settled is scheduled once per action.
    ++Pending;
    const HWND hwnd = Hwnd();
    if (reported)
        Desk.AfterOwner(hwnd, [desk = &Desk, hwnd] { desk->Settled(hwnd); });
    else // refused: the widget shows the model again
        Desk.Box()->Post([desk = &Desk, hwnd] { desk->Settled(hwnd); });
}

std::unique_ptr<Widget> MakeWidget(Desktop& desktop, const WindowState& state) {
    // Any window without WS_CHILD becomes a top-level window, whatever its Kind.
    if (!(state.Style & WS_CHILD))
        return MakeTopWindow(desktop, state);
    switch (state.Kind) {
    case ControlKind::Window:
        return MakeChildWindow(desktop, state);
    case ControlKind::ListView:
        return MakeListControl(desktop, state);
    case ControlKind::StatusBar:
        return MakeStatusBar(desktop, state);
    case ControlKind::Browser:
        return MakeBrowser(desktop, state);
    case ControlKind::Progress:
        return MakeProgress(desktop, state);
    case ControlKind::Edit:
    case ControlKind::Password:
        return MakeEdit(desktop, state);
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::Radio:
        return MakeButton(desktop, state);
    case ControlKind::Label:
    case ControlKind::Static:
    case ControlKind::Picture:
    case ControlKind::Link:
    case ControlKind::GroupBox:
        // These kinds, and any Kind not listed, get the static widget.
        break;
    }
    return MakeStatic(desktop, state);
}

} // namespace plat::gtk
