/*
 * A GtkLayout that takes button presses and paints a tiled background picture under its children.
 * LoadBackground reads the picture's source from the window model and swaps in a new pixbuf; Draw
 * paints it whenever the layout is drawn.
 */
#include "platform/gtk/ClientArea.h"

#include "platform/WindowModel.h"
#include "platform/gtk/ImageStore.h"

#include <gtk/gtk.h>

namespace plat::gtk {

ClientArea::ClientArea() : Widget(gtk_layout_new(nullptr, nullptr)) {
    gtk_style_context_add_class(gtk_widget_get_style_context(Widget), "quillon-client");
    // Presses on the body (over no control) reach the window, which may drag itself.
    gtk_widget_add_events(Widget, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(Widget, "draw", G_CALLBACK(&ClientArea::Draw), this);
    gtk_widget_show(Widget);
}

ClientArea::~ClientArea() {
    g_signal_handlers_disconnect_by_data(Widget, this);
    if (Picture)
        g_object_unref(Picture);
}

void ClientArea::LoadBackground(HWND hwnd, ImageStore& images) {
    struct Source {
        std::filesystem::path File;
        int Bitmap = 0;
    };
    const auto source = detail::Read(hwnd, [](const detail::WindowRecord& r) {
        return Source{r.BackgroundFile, r.BackgroundBitmap};
    });
    if (!source)
        return;
    GdkPixbuf* picture = nullptr;
    if (!source->File.empty())
        picture = ImageStore::LoadFile(source->File);
    // A file that fails to load falls back to the bitmap; the store's pixbuf gets a reference of
    // its own, because Picture is unreffed when replaced and in the destructor.
    if (!picture && source->Bitmap) {
        picture = images.Bitmap(source->Bitmap);
        if (picture)
            g_object_ref(picture);
    }
    // With neither source, Picture becomes null and the background is cleared; a window already
    // gone keeps the old one.
    if (Picture)
        g_object_unref(Picture);
    Picture = picture;
    gtk_widget_queue_draw(Widget);
}

int ClientArea::Draw(GtkWidget* widget, void* context, void* self) {
    auto* area = static_cast<ClientArea*>(self);
    auto* cr = static_cast<cairo_t*>(context);
    // Only the pass for the bin window, where the children sit, is painted.
    if (!area->Picture || !gtk_cairo_should_draw_window(cr, gtk_layout_get_bin_window(GTK_LAYOUT(widget))))
        return FALSE;
    cairo_save(cr);
    gdk_cairo_set_source_pixbuf(cr, area->Picture, 0, 0);
    // Repeating tiles from the corner: a 32×32 picture over a 100×70 area covers four columns and
    // three rows, the last ones cut.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
    cairo_paint(cr);
    cairo_restore(cr);
    return FALSE; // the children are drawn over it
}

} // namespace plat::gtk
