// The status bar: panes side by side, each drawn from the text and colour the program gave it, in
// a sunken frame; a pane of width -1 takes what is left.
#include "platform/StatusBar.h"
#include "platform/gtk/Desktop.h"
#include "platform/gtk/Texts.h"
#include "platform/gtk/Widget.h"

#include <gtk/gtk.h>

namespace plat::gtk {
namespace {

class StatusBarControl final : public Widget {
public:
    StatusBarControl(Desktop& desktop, const WindowState& state) : Widget(desktop, state) {
        SetRoot(gtk_drawing_area_new());
        gtk_style_context_add_class(gtk_widget_get_style_context(Root()), "quillon-statusbar");
        g_signal_connect(Root(), "draw", G_CALLBACK(&StatusBarControl::OnDraw), this);
    }
    ~StatusBarControl() override { g_signal_handlers_disconnect_by_data(Root(), this); }

    void Refresh(Change what) override {
        if (what != Change::StatusPanes)
            return;
        Panes = StatusBarGetPanes(Hwnd());
        gtk_widget_queue_draw(Root());
    }

protected:
    void Apply(const WindowState&, const WindowState* before) override {
        if (!before)
            Refresh(Change::StatusPanes);
    }

private:
    static int OnDraw(GtkWidget* area, cairo_t* cr, void* self);

    std::vector<StatusPane> Panes;
};

int StatusBarControl::OnDraw(GtkWidget* area, cairo_t* cr, void* self) {
    auto* bar = static_cast<StatusBarControl*>(self);
    const int width = gtk_widget_get_allocated_width(area);
    const int height = gtk_widget_get_allocated_height(area);
    GtkStyleContext* style = gtk_widget_get_style_context(area);
    gtk_render_background(style, cr, 0, 0, width, height);

    // The frame's top edge, like the system's status bar.
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 0.63, 0.63, 0.63);
    cairo_move_to(cr, 0, 0.5);
    cairo_line_to(cr, width, 0.5);
    cairo_stroke(cr);

    PangoLayout* layout = gtk_widget_create_pango_layout(area, nullptr);
    int x = 0;
    for (const StatusPane& pane : bar->Panes) {
        const int paneWidth = pane.Width < 0 ? std::max(width - x, 0) : pane.Width;
        const double left = x + 1.5;
        const double right = x + paneWidth - 1.5;
        const double top = 2.5;
        const double bottom = height - 1.5;
        if (right > left) {
            // A sunken pane: dark above and to the left, light below and to the right.
            cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
            cairo_move_to(cr, left, bottom);
            cairo_line_to(cr, left, top);
            cairo_line_to(cr, right, top);
            cairo_stroke(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_move_to(cr, right, top);
            cairo_line_to(cr, right, bottom);
            cairo_line_to(cr, left, bottom);
            cairo_stroke(cr);
        }
        if (!pane.Text.empty()) {
            pango_layout_set_text(layout, Shown(pane.Text).c_str(), -1);
            int textWidth = 0;
            int textHeight = 0;
            pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
            cairo_save(cr);
            cairo_rectangle(cr, x + 2, 2, std::max(paneWidth - 4, 0), std::max(height - 3, 0));
            cairo_clip(cr);
            cairo_set_source_rgb(cr, pane.TextColour.R / 255.0, pane.TextColour.G / 255.0,
                                 pane.TextColour.B / 255.0);
            // Two pixels in from the pane's left edge, in the middle of its height.
            cairo_move_to(cr, x + 4, std::max((height - textHeight) / 2, 0));
            pango_cairo_show_layout(cr, layout);
            cairo_restore(cr);
        }
        x += paneWidth;
        if (x >= width)
            break;
    }
    g_object_unref(layout);
    return TRUE;
}

} // namespace

std::unique_ptr<Widget> MakeStatusBar(Desktop& desktop, const WindowState& state) {
    return std::make_unique<StatusBarControl>(desktop, state);
}

} // namespace plat::gtk
