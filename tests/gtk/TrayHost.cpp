// A system tray for the tests' X server: owns the _NET_SYSTEM_TRAY_S0 selection, announces itself and
// embeds every icon that asks to dock (the freedesktop system tray protocol), in a window at the top
// right of the screen titled "quillon tray host". Ends with its standard input.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

namespace {

constexpr long RequestDock = 0;

GtkWidget* Icons = nullptr;
Atom Opcode = None;

GdkFilterReturn OnClientMessage(GdkXEvent* native, GdkEvent*, gpointer) {
    auto* event = static_cast<XEvent*>(native);
    if (event->type != ClientMessage || event->xclient.message_type != Opcode ||
        event->xclient.data.l[1] != RequestDock)
        return GDK_FILTER_CONTINUE;
    GtkWidget* socket = gtk_socket_new();
    gtk_widget_set_size_request(socket, 24, 24);
    gtk_box_pack_start(GTK_BOX(Icons), socket, FALSE, FALSE, 0);
    gtk_widget_show(socket);
    gtk_socket_add_id(GTK_SOCKET(socket), static_cast<Window>(event->xclient.data.l[2]));
    return GDK_FILTER_REMOVE;
}

gboolean OnInputClosed(GIOChannel*, GIOCondition, gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv) {
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "quillon tray host");
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_move(GTK_WINDOW(window), 1100, 0);
    gtk_window_set_default_size(GTK_WINDOW(window), 180, 24);
    Icons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
    gtk_container_add(GTK_CONTAINER(window), Icons);
    gtk_widget_show_all(window);

    GdkDisplay* display = gdk_display_get_default();
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    const Window owner = GDK_WINDOW_XID(gdkWindow);
    Opcode = XInternAtom(x, "_NET_SYSTEM_TRAY_OPCODE", False);
    const Atom selection = XInternAtom(x, "_NET_SYSTEM_TRAY_S0", False);
    const Time now = gdk_x11_get_server_time(gdkWindow);
    XSetSelectionOwner(x, selection, owner, now);
    if (XGetSelectionOwner(x, selection) != owner)
        return 1;
    gdk_window_add_filter(gdkWindow, &OnClientMessage, nullptr);

    // Tells waiting icons that a tray is here.
    XClientMessageEvent manager{};
    manager.type = ClientMessage;
    manager.window = DefaultRootWindow(x);
    manager.message_type = XInternAtom(x, "MANAGER", False);
    manager.format = 32;
    manager.data.l[0] = static_cast<long>(now);
    manager.data.l[1] = static_cast<long>(selection);
    manager.data.l[2] = static_cast<long>(owner);
    XSendEvent(x, DefaultRootWindow(x), False, StructureNotifyMask, reinterpret_cast<XEvent*>(&manager));
    XFlush(x);

    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &OnInputClosed, nullptr);
    gtk_main();
    return 0;
}
