#include "platform/gtk/Styles.h"

#include "platform/gtk/Fonts.h"

#include <gtk/gtk.h>
#include <string>

namespace plat::gtk {

void InstallStyles() {
    const std::string size = std::to_string(PixelSize(DialogPointSize)) + "px";
    const std::string css =
        // Every text in the program's windows in the dialog font the dialog units were measured with.
        ".quillon-client, .quillon-client * { font-family: Sans; font-size: " + size +
        "; }\n"
        ".quillon-statusbar { font-family: Sans; font-size: " +
        size +
        "; }\n"
        // Controls no taller than the system's: a template's 12-unit edit is about 20 pixels.
        ".quillon-client entry { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
        ".quillon-client button { min-height: 0; min-width: 0; padding: 0 6px; }\n"
        ".quillon-client checkbutton, .quillon-client radiobutton { min-height: 0; padding: 0; }\n"
        ".quillon-client check, .quillon-client radio { min-width: 13px; min-height: 13px; margin: 0 4px 0 "
        "1px; }\n"
        ".quillon-client treeview.view { padding: 1px 4px; }\n";
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

} // namespace plat::gtk
