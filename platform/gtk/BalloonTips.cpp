#include "platform/gtk/BalloonTips.h"

#include "platform/WindowModel.h"
#include "platform/gtk/Desktop.h"
#include "platform/gtk/Texts.h"

#include <gtk/gtk.h>

namespace plat::gtk {
namespace {

constexpr int Stem = 14;     // height of the stem above the body
constexpr int StemLeft = 14; // where the stem starts on the body's top edge
constexpr int StemWidth = 14;
constexpr int Radius = 6;
constexpr int Padding = 9;
constexpr int MaxLine = 36; // characters on a line of the text

// The outline of a balloon of the given size: a rounded body with its stem at the top left, whose
// tip is the window's point (StemLeft, 0).
void Outline(cairo_t* cr, int width, int height) {
    const double top = Stem;
    cairo_new_path(cr);
    cairo_move_to(cr, StemLeft, 0);
    cairo_line_to(cr, StemLeft + StemWidth, top);
    cairo_arc(cr, width - Radius - 0.5, top + Radius, Radius, -G_PI / 2, 0);
    cairo_arc(cr, width - Radius - 0.5, height - Radius - 0.5, Radius, 0, G_PI / 2);
    cairo_arc(cr, Radius + 0.5, height - Radius - 0.5, Radius, G_PI / 2, G_PI);
    cairo_arc(cr, Radius + 0.5, top + Radius, Radius, G_PI, 3 * G_PI / 2);
    cairo_line_to(cr, StemLeft, top);
    cairo_close_path(cr);
}

// Whether the balloon has its own outline (a compositor shows what lies round it).
bool Shaped(GtkWidget* balloon) {
    GdkScreen* screen = gtk_widget_get_screen(balloon);
    return gdk_screen_is_composited(screen) &&
           gtk_widget_get_visual(balloon) == gdk_screen_get_rgba_visual(screen);
}

int Draw(GtkWidget* balloon, cairo_t* cr, void*) {
    const int width = gtk_widget_get_allocated_width(balloon);
    const int height = gtk_widget_get_allocated_height(balloon);
    const bool shaped = Shaped(balloon);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    if (shaped) {
        Outline(cr, width, height);
    } else {
        cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    }
    cairo_set_source_rgb(cr, 1.0, 1.0, 0.882); // the system's balloon yellow
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return FALSE;
}

const char* IconName(BalloonIcon icon) {
    switch (icon) {
    case BalloonIcon::Info:
        return "dialog-information";
    case BalloonIcon::Warning:
        return "dialog-warning";
    case BalloonIcon::Error:
        return "dialog-error";
    case BalloonIcon::None:
        break;
    }
    return nullptr;
}

GtkWidget* MakeBalloon(const detail::BalloonData& data) {
    GtkWidget* balloon = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_widget_set_app_paintable(balloon, TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(balloon), GDK_WINDOW_TYPE_HINT_TOOLTIP);
    g_signal_connect(balloon, "draw", G_CALLBACK(&Draw), nullptr);
    // With a compositor the stem and the round corners show what lies behind; without one the
    // balloon is a plain box (its outline still drawn) whose corner is at the control.
    GdkScreen* screen = gtk_widget_get_screen(balloon);
    if (GdkVisual* rgba = gdk_screen_is_composited(screen) ? gdk_screen_get_rgba_visual(screen) : nullptr)
        gtk_widget_set_visual(balloon, rgba);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_margin_top(row, (Shaped(balloon) ? Stem : 0) + Padding);
    gtk_widget_set_margin_bottom(row, Padding);
    gtk_widget_set_margin_start(row, Padding + 2);
    gtk_widget_set_margin_end(row, Padding + 2);
    if (const char* icon = IconName(data.Icon)) {
        GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_LARGE_TOOLBAR);
        gtk_widget_set_valign(image, GTK_ALIGN_START);
        gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
    }
    GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    if (!data.Title.empty()) {
        GtkWidget* title = gtk_label_new(Shown(data.Title).c_str());
        PangoAttrList* bold = pango_attr_list_new();
        pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
        gtk_label_set_attributes(GTK_LABEL(title), bold);
        pango_attr_list_unref(bold);
        gtk_label_set_xalign(GTK_LABEL(title), 0);
        gtk_box_pack_start(GTK_BOX(texts), title, FALSE, FALSE, 0);
    }
    const std::string words = Shown(data.Text);
    GtkWidget* text = gtk_label_new(words.c_str());
    gtk_label_set_xalign(GTK_LABEL(text), 0);
    if (g_utf8_strlen(words.c_str(), -1) > MaxLine) {
        // Long texts wrap at a fixed width (a wrapping label left to itself asks for its narrowest).
        gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
        gtk_label_set_width_chars(GTK_LABEL(text), MaxLine);
        gtk_label_set_max_width_chars(GTK_LABEL(text), MaxLine);
    }
    gtk_box_pack_start(GTK_BOX(texts), text, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), texts, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(balloon), row);
    gtk_widget_show_all(row);
    return balloon;
}

} // namespace

BalloonTips::~BalloonTips() {
    for (auto& [top, tip] : Shown)
        gtk_widget_destroy(tip.Window);
}

void BalloonTips::Update(HWND top) {
    const auto data = detail::Read(top, [](const detail::WindowRecord& r) { return r.Balloon; });
    Widget* window = Desk.Find(top);
    auto found = Shown.find(top.Value);
    const bool visible =
        data && *data && window && gtk_widget_get_mapped(window->Root()) && Desk.Find((*data)->Control);
    if (!visible) {
        if (!data || !*data)
            Forget(top);
        else if (found != Shown.end())
            gtk_widget_hide(found->second.Window);
        return;
    }
    const detail::BalloonData& now = **data;
    if (found != Shown.end() && (found->second.Control != now.Control || found->second.Title != now.Title ||
                                 found->second.Text != now.Text || found->second.Icon != now.Icon)) {
        Forget(top); // a new balloon replaces the old one
        found = Shown.end();
    }
    if (found == Shown.end()) {
        GtkWidget* balloon = MakeBalloon(now);
        gtk_window_set_transient_for(GTK_WINDOW(balloon), GTK_WINDOW(window->Root()));
        found = Shown.emplace(top.Value, Tip{balloon, now.Control, now.Title, now.Text, now.Icon}).first;
    }
    Place(found->second.Window, now.Control);
    gtk_widget_show(found->second.Window);
    // Over its window, also after the window was brought forward.
    gdk_window_raise(gtk_widget_get_window(found->second.Window));
}

void BalloonTips::Place(GtkWidget* balloon, HWND control) {
    Widget* target = Desk.Find(control);
    GtkWidget* widget = target->Root();
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    GdkWindow* window = gtk_widget_get_window(toplevel);
    if (!window)
        return;
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(window, &originX, &originY);
    int x = 0;
    int y = 0;
    gtk_widget_translate_coordinates(widget, toplevel, 0, 0, &x, &y);
    const int middle = gtk_widget_get_allocated_height(widget) / 2;
    // The stem's tip (or a plain box's corner) at the control's left edge, half-way down.
    gtk_window_move(GTK_WINDOW(balloon), originX + x - (Shaped(balloon) ? StemLeft : 0),
                    originY + y + middle);
}

void BalloonTips::Forget(HWND top) {
    auto found = Shown.find(top.Value);
    if (found == Shown.end())
        return;
    gtk_widget_destroy(found->second.Window);
    Shown.erase(found);
}

} // namespace plat::gtk
