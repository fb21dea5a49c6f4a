/*
 * Wraps a toplevel GtkWindow around a vertical box: an optional menu bar sits above an event box,
 * which holds the client area's layout. Apply receives the previous state, or null on the first
 * call, and changes only what differs. While Pending is non-zero it does not push bounds to GTK.
 * Window-manager and user changes come back as configure, allocate and window-state events. They
 * reach the program through input calls or posted WM_SYSCOMMAND messages. AwaitingConfigure and
 * Reported keep the window's own moves, and rectangles already reported, from being sent again.
 */
#include "platform/gtk/TopWindow.h"

#include "platform/Input.h"
#include "platform/MessageLoop.h"
#include "platform/WindowModel.h"
#include "platform/gtk/Desktop.h"
#include "platform/gtk/Menus.h"
#include "platform/gtk/Texts.h"
#include "platform/gtk/Titles.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace plat::gtk {
namespace {

// True when the focus is inside a tree view, where Enter and Escape belong to the list and its
// cell editing.
bool InTreeView(GtkWidget* focus) {
    return focus && gtk_widget_get_ancestor(focus, GTK_TYPE_TREE_VIEW);
}

// On X11 this is a real server time for the present request; other backends get GDK_CURRENT_TIME.
std::uint32_t Timestamp(GtkWidget* window) {
    GdkWindow* gdk = gtk_widget_get_window(window);
    if (gdk && GDK_IS_X11_WINDOW(gdk))
        return gdk_x11_get_server_time(gdk);
    return GDK_CURRENT_TIME;
}

} // namespace

TopWindow::TopWindow(Desktop& desktop, const WindowState& state)
    : Widget(desktop, state), Window(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
      Box(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)), Body(gtk_event_box_new()) {
    SetRoot(Window);
    GtkWindow* window = GTK_WINDOW(Window);
    gtk_window_set_decorated(window, Decorated());
    gtk_window_set_resizable(window, Resizable());
    // An undecorated window has no close box to hide, so only a captioned window's close box
    // depends on WS_SYSMENU.
    gtk_window_set_deletable(window, !Decorated() || (state.Style & WS_SYSMENU));
    if (state.Dialog && Decorated())
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    // An owned window stays over its owner's GtkWindow and off the taskbar; an owner with no
    // GtkWindow leaves both unset.
    if (GtkWidget* owner = state.Parent ? desktop.WindowOf(state.Parent) : nullptr) {
        gtk_window_set_transient_for(window, GTK_WINDOW(owner));
        gtk_window_set_skip_taskbar_hint(window, TRUE);
    }

    // Without its own GdkWindow the event box paints nothing but still sees presses from the
    // client area; Apply raises it above the child to block input while disabled.
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(Body), FALSE);
    gtk_container_add(GTK_CONTAINER(Body), Client.Layout());
    // Packed at the end so a menu bar packed at the start later still lands above the client area.
    gtk_box_pack_end(GTK_BOX(Box), Body, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(Window), Box);
    gtk_widget_show(Body);
    gtk_widget_show(Box);

    g_signal_connect(Window, "delete-event", G_CALLBACK(&TopWindow::OnDelete), this);
    g_signal_connect(Window, "key-press-event", G_CALLBACK(&TopWindow::OnKey), this);
    g_signal_connect(Window, "window-state-event", G_CALLBACK(&TopWindow::OnWindowState), this);
    g_signal_connect(Window, "configure-event", G_CALLBACK(&TopWindow::OnConfigure), this);
    g_signal_connect(Window, "set-focus", G_CALLBACK(&TopWindow::OnSetFocus), this);
    g_signal_connect(Window, "notify::is-active", G_CALLBACK(&TopWindow::OnActive), this);
    g_signal_connect(Body, "button-press-event", G_CALLBACK(&TopWindow::OnBodyPress), this);
    // The layout's allocation also changes without a configure-event, for example when a menu bar
    // appears, so it triggers a report too.
    g_signal_connect(Client.Layout(), "size-allocate", G_CALLBACK(&TopWindow::OnAllocate), this);
}

// Disconnects every handler that carries this pointer, so no signal calls into the object after it
// is gone.
TopWindow::~TopWindow() {
    g_signal_handlers_disconnect_by_data(Window, this);
    g_signal_handlers_disconnect_by_data(Body, this);
    g_signal_handlers_disconnect_by_data(Client.Layout(), this);
}

bool TopWindow::Decorated() const {
    // An overlapped window always has its caption; a pop-up only when its style asks for one.
    const std::uint32_t style = State().Style;
    // WS_CAPTION is compared whole, so a pop-up with only some of its bits has no caption.
    return !(style & WS_POPUP) || (style & WS_CAPTION) == WS_CAPTION;
}

bool TopWindow::Resizable() const {
    return (State().Style & WS_THICKFRAME) != 0;
}

bool TopWindow::IsDialog() const {
    return State().Dialog;
}

void TopWindow::Apply(const WindowState& now, const WindowState* before) {
    GtkWindow* window = GTK_WINDOW(Window);
    // The template font is applied only on the first call and only for a positive size; later font
    // changes are not followed.
    if (!before && now.FontSize > 0)
        Desk.Sheet().UseFont(Client.Layout(), Shown(now.FontName), now.FontSize);
    if (!before || before->Text != now.Text) {
        gtk_window_set_title(window, Shown(now.Text).c_str());
        // Called after gtk_window_set_title because Write reads the title back from the GtkWindow.
        ExportTitle(Window);
    }
    if (!before || before->Icon != now.Icon) {
        // Sizes the image store cannot supply are left out; with no icon the list is empty, which
        // clears the window's icons. g_list_free releases only the list cells.
        GList* icons = nullptr;
        for (int size : {16, 32, 48}) {
            if (GdkPixbuf* icon = now.Icon ? Desk.Images().Icon(now.Icon, size) : nullptr)
                icons = g_list_append(icons, icon);
        }
        gtk_window_set_icon_list(window, icons);
        g_list_free(icons);
    }
    if (!before || before->Enabled != now.Enabled) {
        // A disabled window (the owner of a modal box) swallows the pointer and the keys.
        gtk_event_box_set_above_child(GTK_EVENT_BOX(Body), !now.Enabled);
        if (Bar)
            gtk_widget_set_sensitive(Bar, now.Enabled);
    }
    // While Pending is non-zero the model's bounds are not pushed to GTK.
    if (Pending == 0 && (!before || before->Bounds != now.Bounds))
        ApplyGeometry(now);
    if (!before || before->Shown != now.Shown || before->Show != now.Show)
        ApplyShow(now);
}

void TopWindow::ApplyGeometry(const WindowState& now) {
    if (now.Show != ShowState::Normal && gtk_widget_get_visible(Window))
        return; // a maximised or minimised window keeps the size the window manager gave it
    const Rect& bounds = now.Bounds;
    GtkWindow* window = GTK_WINDOW(Window);
    int x = 0;
    int y = 0;
    gtk_window_get_position(window, &x, &y);
    GtkAllocation client;
    gtk_widget_get_allocation(Client.Layout(), &client);
    const bool mapped = gtk_widget_get_mapped(Window);
    // The model's bounds describe the client area at the window's position, so the layout's
    // allocation is compared, not the window's size; a mapped window already there is left alone.
    if (mapped && x == bounds.Left && y == bounds.Top && client.width == bounds.Width() &&
        client.height == bounds.Height())
        return;
    // gtk_window_resize needs positive sizes, so an empty rectangle, such as Left 100 and Right
    // 100, gives width 1.
    const int width = std::max(bounds.Width(), 1);
    const int height = std::max(bounds.Height(), 1);
    // A resizable window is resized with room for the bar: a 300x200 client under a 24-pixel bar
    // asks for 300x224. A fixed window instead gets its size from the layout's size request.
    if (Resizable()) {
        int barHeight = 0;
        if (Bar)
            gtk_widget_get_preferred_height(Bar, nullptr, &barHeight);
        // The client area has the model's size, under the menu bar.
        gtk_window_resize(window, width, height + barHeight);
    } else {
        gtk_widget_set_size_request(Client.Layout(), width, height);
    }
    gtk_window_move(window, bounds.Left, bounds.Top);
    // Until the configure-event for this move arrives, ReportGeometry ignores allocations so
    // intermediate sizes are not reported; an unmapped window reports nothing anyway.
    AwaitingConfigure = mapped;
}

void TopWindow::ApplyShow(const WindowState& now) {
    GtkWindow* window = GTK_WINDOW(Window);
    if (!now.Shown) {
        gtk_widget_hide(Window);
        return;
    }
    switch (now.Show) {
    case ShowState::Maximized:
        gtk_window_deiconify(window);
        gtk_window_maximize(window);
        break;
    case ShowState::Minimized:
        gtk_window_iconify(window);
        break;
    case ShowState::Normal:
        gtk_window_deiconify(window);
        gtk_window_unmaximize(window);
        break;
    }
    // Bounds are applied before the first show, so the window maps at the model's place even when
    // it starts maximised or minimised.
    if (!gtk_widget_get_visible(Window)) {
        ApplyGeometry(now);
        gtk_widget_show(Window);
    }
    if (now.Show == ShowState::Maximized && !WindowManagerMaximizes()) {
        // Nobody else does it: the window fills the work area, menu bar and all.
        const Rect area = Desk.WorkArea();
        gtk_window_move(window, area.Left, area.Top);
        gtk_window_resize(window, area.Width(), area.Height());
    }
}

bool TopWindow::WindowManagerMaximizes() const {
    GdkScreen* screen = gtk_widget_get_screen(Window);
    // Backends other than X11 are assumed to maximise; on X11 the window manager must advertise
    // _NET_WM_STATE_MAXIMIZED_VERT.
    return !GDK_IS_X11_SCREEN(screen) ||
           gdk_x11_screen_supports_net_wm_hint(screen,
                                               gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_VERT"));
}

void TopWindow::Present() {
    if (!State().Shown)
        return;
    if (!State().Enabled) {
        Desk.PresentModal(Hwnd()); // what disables it comes forward instead
        return;
    }
    gtk_window_present_with_time(GTK_WINDOW(Window), Timestamp(Window));
    Desk.Moved(Hwnd()); // its balloon stays over it
}

void TopWindow::Refresh(Change what) {
    switch (what) {
    case Change::Background:
        Client.LoadBackground(Hwnd(), Desk.Images());
        break;
    case Change::MenuBar:
        LoadMenuBar();
        break;
    case Change::Foreground:
        Present();
        break;
    default:
        break;
    }
}

void TopWindow::LoadMenuBar() {
    // An empty optional means no record was read, and nothing changes. A null menu or one with no
    // items removes the bar and creates none.
    const auto menu = detail::Read(Hwnd(), [](const detail::WindowRecord& r) { return r.MenuBar; });
    if (!menu)
        return;
    if (Bar) {
        // The old bar goes first, so the box never holds two.
        gtk_widget_destroy(Bar);
        Bar = nullptr;
    }
    if (*menu && !(*menu)->Items.empty()) {
        Bar = gtk_menu_bar_new();
        FillMenu(Bar, (*menu)->Items, Hwnd());
        gtk_widget_set_sensitive(Bar, State().Enabled);
        gtk_box_pack_start(GTK_BOX(Box), Bar, FALSE, FALSE, 0);
        gtk_widget_show(Bar);
    }
    // A fixed-size window grows from the layout's size request without help.
    if (!Resizable())
        return;
    AwaitingConfigure = false;
    if (State().Show == ShowState::Maximized && gtk_widget_get_visible(Window))
        ApplyShow(State()); // it keeps filling the work area; its client area is what the bar leaves
    else
        ApplyGeometry(State()); // the client area keeps its size under the bar
}

// Returning TRUE stops GTK's default handler from destroying the window.
int TopWindow::OnDelete(GtkWidget*, void*, void* self) {
    auto* top = static_cast<TopWindow*>(self);
    (void)input::Close(top->Hwnd()); // the program decides; the window stays until the model says so
    return TRUE;
}

int TopWindow::OnKey(GtkWidget*, GdkEventKey* event, void* self) {
    auto* top = static_cast<TopWindow*>(self);
    // A disabled window swallows every key; any key with Control, Alt or Shift is left to GTK.
    if (!top->State().Enabled)
        return TRUE;
    if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK))
        return FALSE;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top->Window));
    switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
        // A focused push button presses itself; an edited list cell ends its edit.
        if (!top->IsDialog() || InTreeView(focus) || (GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus)))
            return FALSE;
        top->PressDefault();
        return TRUE;
    case GDK_KEY_Escape:
        if (!top->IsDialog() || InTreeView(focus))
            return FALSE;
        (void)PostMessage(top->Hwnd(), WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
        return TRUE;
    default:
        return FALSE;
    }
}

void TopWindow::PressDefault() {
    // The default push button when there is one (even hidden: Enter is its keyboard), else IDOK.
    for (HWND child : GetChildWindows(Hwnd())) {
        const auto state = GetWindowState(child);
        if (!state || !state->DefaultButton)
            continue;
        if (state->Enabled)
            (void)PostMessage(Hwnd(), WM_COMMAND, MakeWParam(static_cast<unsigned>(state->Id), BN_CLICKED),
                              child.ToParam());
        return;
    }
    (void)PostMessage(Hwnd(), WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), GetDlgItem(Hwnd(), IDOK).ToParam());
}

int TopWindow::OnBodyPress(GtkWidget*, GdkEventButton* event, void* self) {
    auto* top = static_cast<TopWindow*>(self);
    if (!top->State().Enabled) {
        top->Desk.PresentModal(top->Hwnd());
        return TRUE;
    }
    // Only a single primary press on an undecorated window starts a drag; double presses arrive as
    // GDK_2BUTTON_PRESS and go on to GTK.
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY || top->Decorated())
        return FALSE;
    // A window without a caption is moved by its body.
    gtk_window_begin_move_drag(GTK_WINDOW(top->Window), static_cast<int>(event->button),
                               static_cast<int>(event->x_root), static_cast<int>(event->y_root), event->time);
    return TRUE;
}

int TopWindow::OnWindowState(GtkWidget*, GdkEventWindowState* event, void* self) {
    auto* top = static_cast<TopWindow*>(self);
    const WindowState& model = top->State();
    // Events for a window the model has hidden are ignored.
    if (!model.Shown)
        return FALSE;
    const bool iconified = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    const bool maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    // Each branch fires only when the bit changed and the model disagrees, so a state set through
    // ApplyShow produces no command. For example, if the model is Normal and the iconified bit
    // turns on, input::Minimize is called.
    const HWND hwnd = top->Hwnd();
    // The person used the window manager's buttons: the program hears of it as the system menu's
    // commands and decides what the window does.
    if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) && iconified && model.Show != ShowState::Minimized)
        (void)input::Minimize(hwnd);
    else if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) && !iconified &&
             model.Show == ShowState::Minimized)
        (void)PostMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    else if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) && maximized &&
             model.Show != ShowState::Maximized)
        (void)PostMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    else if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) && !maximized &&
             model.Show == ShowState::Maximized)
        (void)PostMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    // FALSE lets GTK's own handlers see the event as well.
    return FALSE;
}

int TopWindow::OnConfigure(GtkWidget*, void*, void* self) {
    auto* top = static_cast<TopWindow*>(self);
    // The configure confirms any pending move of our own, so reports may resume.
    top->AwaitingConfigure = false;
    top->ReportGeometry();
    top->Desk.Moved(top->Hwnd());
    return FALSE;
}

void TopWindow::OnAllocate(GtkWidget*, void*, void* self) {
    static_cast<TopWindow*>(self)->ReportGeometry();
}

void TopWindow::ReportGeometry() {
    // Nothing is reported while unmapped, while awaiting our own configure, or while the model has
    // the window hidden.
    if (!gtk_widget_get_mapped(Window) || AwaitingConfigure || !State().Shown)
        return;
    int x = 0;
    int y = 0;
    gtk_window_get_position(GTK_WINDOW(Window), &x, &y);
    GtkAllocation client;
    gtk_widget_get_allocation(Client.Layout(), &client);
    const Rect actual{x, y, x + client.width, y + client.height};
    // The model's own bounds mean nothing moved; a repeat of the last report means the program has
    // not caught up yet. Either way no second Move is sent.
    if (actual == State().Bounds || actual == Reported)
        return;
    Reported = actual;
    // A person moved or resized the window: the program moves its model there (and hears WM_SIZE).
    Acted(static_cast<bool>(input::Move(Hwnd(), actual)));
}

void TopWindow::OnSetFocus(GtkWidget*, GtkWidget* focus, void* self) {
    auto* top = static_cast<TopWindow*>(self);
    // No report when focus left every widget, or while Desk.MirroringFocus is set.
    if (!focus || top->Desk.MirroringFocus)
        return;
    // A widget without "quillon-hwnd" data yields zero, which the check below skips.
    const HWND control{
        static_cast<std::uint32_t>(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(focus), "quillon-hwnd")))};
    if (control)
        (void)detail::PostToOwner(control, [control] { SetFocus(control); });
}

void TopWindow::OnActive(GtkWidget* window, void*, void* self) {
    auto* top = static_cast<TopWindow*>(self);
    // Only becoming active matters; losing activation is ignored.
    if (!gtk_window_is_active(GTK_WINDOW(window)))
        return;
    const HWND hwnd = top->Hwnd();
    top->Desk.Moved(hwnd);
    // The model is told only when its foreground window differs.
    if (GetForegroundWindow() != hwnd)
        (void)detail::PostToOwner(hwnd, [hwnd] { SetForegroundWindow(hwnd); });
}

std::unique_ptr<Widget> MakeTopWindow(Desktop& desktop, const WindowState& state) {
    return std::make_unique<TopWindow>(desktop, state);
}

} // namespace plat::gtk
