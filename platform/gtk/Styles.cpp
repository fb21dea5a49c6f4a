#include "platform/gtk/Styles.h"

#include "platform/gtk/Fonts.h"

#include <gtk/gtk.h>

namespace plat::gtk {
namespace {

std::string FontDeclarations(const std::string& family, int pixels) {
    // A family name from a resource file goes into the sheet quoted, without what would end the quote.
    std::string quoted;
    for (char c : family) {
        if (c != '"' && c != '\\' && c != '\n')
            quoted += c;
    }
    return "{ font-family: \"" + quoted + "\"; font-size: " + std::to_string(pixels) + "px; }\n";
}

} // namespace

Styles::Styles() : Provider(gtk_css_provider_new()) {
    Load();
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(Provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

Styles::~Styles() {
    gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(Provider));
    g_object_unref(Provider);
}

void Styles::UseFont(GtkWidget* clientArea, std::string_view utf8Name, int points) {
    const std::pair<std::string, int> font{FontFamily(utf8Name), PixelSize(points)};
    auto found = Classes.find(font);
    if (found == Classes.end()) {
        const std::string name = "quillon-font-" + std::to_string(Classes.size());
        found = Classes.emplace(font, name).first;
        // More specific than the sheet's default font, and a window nested in another one (a
        // child dialog) more specific than the font of the window around it.
        const std::string own = ".quillon-client." + name;
        FontRules += own + ", " + own + " *, .quillon-client " + own + ", .quillon-client " + own + " * " +
                     FontDeclarations(font.first, font.second);
        Load();
    }
    gtk_style_context_add_class(gtk_widget_get_style_context(clientArea), found->second.c_str());
}

void Styles::Load() {
    const std::string defaultFont = FontDeclarations("Sans", PixelSize(DialogPointSize));
    const std::string css =
        // Every text in the program's windows in the dialog font the dialog units were measured with.
        ".quillon-client, .quillon-client * " + defaultFont + ".quillon-statusbar " + defaultFont +
        // Controls no taller than the system's: a template's 12-unit edit is about 20 pixels.
        ".quillon-client entry { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
        ".quillon-client button { min-height: 0; min-width: 0; padding: 0 6px; }\n"
        ".quillon-client button.image-button { padding: 0; }\n"
        ".quillon-client checkbutton, .quillon-client radiobutton { min-height: 0; padding: 0; }\n"
        ".quillon-client check, .quillon-client radio { min-width: 13px; min-height: 13px; margin: 0 4px 0 "
        "1px; }\n"
        ".quillon-client treeview.view { padding: 1px 4px; }\n" +
        FontRules;
    gtk_css_provider_load_from_data(Provider, css.c_str(), -1, nullptr);
}

} // namespace plat::gtk
