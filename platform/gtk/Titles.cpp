/*
 * Writes a window's title into the X property WM_NAME as UTF8_STRING, both now and after every
 * later realize; a flag stored on the window keeps the realize handler from being connected twice.
 */
#include "platform/gtk/Titles.h"

#include <gtk/gtk.h>
#include <string>

namespace plat::gtk {
namespace {

void Write(GtkWidget* window) {
    GdkWindow* gdk = gtk_widget_get_window(window);
    // An unrealized window has no GdkWindow yet; the realize handler writes the title then.
    if (!gdk)
        return;
    const char* title = gtk_window_get_title(GTK_WINDOW(window));
    const std::string text = title ? title : "";
    gdk_property_change(gdk, gdk_atom_intern_static_string("WM_NAME"),
                        gdk_atom_intern_static_string("UTF8_STRING"), 8, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(text.data()), static_cast<int>(text.size()));
}

constexpr const char* WatchedKey = "quillon-title-watched";

} // namespace

void ExportTitle(GtkWidget* window) {
    Write(window);
    if (g_object_get_data(G_OBJECT(window), WatchedKey))
        return;
    g_object_set_data(G_OBJECT(window), WatchedKey, GINT_TO_POINTER(1));
    // Connected after the default handler, which creates the GdkWindow that Write needs.
    g_signal_connect_after(window, "realize", G_CALLBACK(+[](GtkWidget* self, void*) { Write(self); }),
                           nullptr);
}

} // namespace plat::gtk
