// Static controls: labels, statics that report clicks, hyperlinks, pictures and group frames. They
// have no background of their own, so they stand on the window's background picture.
#include "platform/Input.h"
#include "platform/WindowModel.h"
#include "platform/gtk/Desktop.h"
#include "platform/gtk/ImageStore.h"
#include "platform/gtk/Texts.h"
#include "platform/gtk/Widget.h"

#include <algorithm>
#include <gtk/gtk.h>

namespace plat::gtk {
namespace {

// The alignment bits of a static's style.
constexpr std::uint32_t SS_CENTER = 0x1;
// Right alignment applies only when SS_CENTER is not also set; SS_CENTERIMAGE centres a label
// vertically and centres a picture in its area.
constexpr std::uint32_t SS_RIGHT = 0x2;
constexpr std::uint32_t SS_CENTERIMAGE = 0x200;

// Used for links whose model colour is the black "no colour" value.
constexpr Colour LinkBlue = Rgb(0, 0, 238);

// Links and plain statics always report clicks, pictures only when Notify is set, and group boxes
// never.
bool ReportsClicks(const WindowState& state) {
    return state.Kind == ControlKind::Link || state.Kind == ControlKind::Static ||
           (state.Kind == ControlKind::Picture && state.Notify);
}

// Builds one inner widget per kind and, when the control reports clicks, wraps it in an event box
// that becomes the root. Apply updates the picture or the text only when the fields they depend on
// change.
class StaticControl final : public Widget {
public:
    StaticControl(Desktop& desktop, const WindowState& state);
    ~StaticControl() override;

protected:
    void Apply(const WindowState& now, const WindowState* before) override;

private:
    static int OnPress(GtkWidget*, GdkEventButton* event, void* self);
    static int OnCrossing(GtkWidget* box, GdkEventCrossing* event, void* self);
    static int OnDraw(GtkWidget* area, cairo_t* cr, void* self);
    void ApplyText(const WindowState& now);
    // What a picture control shows: its picture file, else its bitmap resource (borrowed).
    GdkPixbuf* Picture(const WindowState& state);

    GtkWidget* Clicks = nullptr;      // an event box when the control reports clicks
    GtkWidget* Main;                  // GtkLabel, GtkDrawingArea (a picture) or GtkFrame
    // Owned reference, dropped when Apply reloads the picture and in the destructor.
    GdkPixbuf* FilePicture = nullptr; // loaded from the picture file, fitted into the control
};

StaticControl::StaticControl(Desktop& desktop, const WindowState& state) : Widget(desktop, state) {
    switch (state.Kind) {
    case ControlKind::Picture:
        Main = gtk_drawing_area_new();
        g_signal_connect(Main, "draw", G_CALLBACK(&StaticControl::OnDraw), this);
        break;
    case ControlKind::GroupBox:
        Main = gtk_frame_new(nullptr);
        break;
    default: {
        Main = gtk_label_new(nullptr);
        GtkLabel* label = GTK_LABEL(Main);
        // Alignment example: style 0x2 gives xalign 1.0 with right justification, and style 0x3 is
        // treated as centred.
        const bool centred = state.Style & SS_CENTER;
        const bool right = state.Style & SS_RIGHT;
        gtk_label_set_line_wrap(label, TRUE);
        gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
        gtk_label_set_xalign(label, centred ? 0.5f : right ? 1.0f : 0.0f);
        gtk_label_set_yalign(label, (state.Style & SS_CENTERIMAGE) ? 0.5f : 0.0f);
        gtk_label_set_justify(label, centred ? GTK_JUSTIFY_CENTER
                                     : right ? GTK_JUSTIFY_RIGHT
                                             : GTK_JUSTIFY_LEFT);
        break;
    }
    }
    gtk_widget_show(Main);
    if (ReportsClicks(state)) {
        Clicks = gtk_event_box_new();
        // An event box with no window of its own draws no background, so the control stays
        // see-through.
        gtk_event_box_set_visible_window(GTK_EVENT_BOX(Clicks), FALSE);
        gtk_event_box_set_above_child(GTK_EVENT_BOX(Clicks), TRUE); // over a picture's own window too
        gtk_widget_add_events(Clicks, GDK_BUTTON_PRESS_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
        gtk_container_add(GTK_CONTAINER(Clicks), Main);
        g_signal_connect(Clicks, "button-press-event", G_CALLBACK(&StaticControl::OnPress), this);
        g_signal_connect(Clicks, "enter-notify-event", G_CALLBACK(&StaticControl::OnCrossing), this);
        g_signal_connect(Clicks, "leave-notify-event", G_CALLBACK(&StaticControl::OnCrossing), this);
        SetRoot(Clicks);
    } else {
        SetRoot(Main);
    }
}

StaticControl::~StaticControl() {
    if (FilePicture)
        g_object_unref(FilePicture);
    g_signal_handlers_disconnect_by_data(Main, this);
    if (Clicks)
        g_signal_handlers_disconnect_by_data(Clicks, this);
}

// Pictures are reloaded from the file when the file, the requested picture size or the bounds
// change, and are fitted to the bounds' width and height. A new Picture resource alone only
// triggers a redraw, since Picture() prefers FilePicture.
void StaticControl::Apply(const WindowState& now, const WindowState* before) {
    if (now.Kind == ControlKind::Picture) {
        if (!before || before->PictureFile != now.PictureFile || before->PictureSize != now.PictureSize ||
            before->Bounds != now.Bounds) {
            if (FilePicture)
                g_object_unref(FilePicture);
            FilePicture = ImageStore::LoadControlPicture(now, now.Bounds.Width(), now.Bounds.Height());
        }
        if (!before || before->Picture != now.Picture || before->PictureFile != now.PictureFile ||
            before->PictureSize != now.PictureSize || before->Bounds != now.Bounds) {
            // A picture static takes the size of its bitmap unless it centres the bitmap in itself.
            GdkPixbuf* picture = Picture(now);
            // Example: a 32×32 bitmap sets a 32×32 size request on the root. With SS_CENTERIMAGE
            // the size is left as it is and OnDraw centres the bitmap.
            if (picture && !(now.Style & SS_CENTERIMAGE))
                gtk_widget_set_size_request(Root(), gdk_pixbuf_get_width(picture),
                                            gdk_pixbuf_get_height(picture));
            gtk_widget_queue_draw(Main);
        }
        return;
    }
    // Labels and group boxes only change when text, colour or enabled state changes.
    if (!before || before->Text != now.Text || before->TextColour != now.TextColour ||
        before->Enabled != now.Enabled)
        ApplyText(now);
}

void StaticControl::ApplyText(const WindowState& now) {
    const std::string text = Shown(now.Text);
    if (now.Kind == ControlKind::GroupBox) {
        // An empty title gives a frame with no label at all, rather than an empty label.
        gtk_frame_set_label(GTK_FRAME(Main), text.empty() ? nullptr : text.c_str());
        return;
    }
    GtkLabel* label = GTK_LABEL(Main);
    if (now.Kind == ControlKind::Link)
        gtk_label_set_text(label, text.c_str()); // an address keeps its "&"
    else
        gtk_label_set_text_with_mnemonic(label, Mnemonic(text).c_str());
    // Black is the model's "no colour of its own": the theme's text colour then, or a link's blue.
    Colour colour = now.TextColour;
    const bool own = colour != Colour{} || now.Kind == ControlKind::Link;
    if (colour == Colour{} && now.Kind == ControlKind::Link)
        colour = LinkBlue;
    // Channels go from 0–255 to Pango's 0–65535 by multiplying by 257: 255 becomes 65535 and 128
    // becomes 32896. A disabled control gets no foreground attribute, so the theme's insensitive
    // colour shows. A link stays underlined either way.
    PangoAttrList* attributes = pango_attr_list_new();
    if (own && now.Enabled)
        pango_attr_list_insert(attributes, pango_attr_foreground_new(static_cast<guint16>(colour.R * 257),
                                                                     static_cast<guint16>(colour.G * 257),
                                                                     static_cast<guint16>(colour.B * 257)));
    if (now.Kind == ControlKind::Link)
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    gtk_label_set_attributes(label, attributes);
    pango_attr_list_unref(attributes);
}

// Only a single primary press counts; the extra GDK_2BUTTON_PRESS of a double click is not
// reported again. Returning TRUE stops further handling of the press.
int StaticControl::OnPress(GtkWidget*, GdkEventButton* event, void* self) {
    auto* control = static_cast<StaticControl*>(self);
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY)
        return FALSE;
    (void)input::Click(control->Hwnd()); // refused when hidden or disabled, as the control would be
    return TRUE;
}

// Entering a sensitive control sets the "pointer" cursor. Leaving, or entering an insensitive one,
// sets nullptr, which falls back to the parent's cursor. Returning FALSE lets other handlers see
// the crossing.
int StaticControl::OnCrossing(GtkWidget* box, GdkEventCrossing* event, void*) {
    // The hand cursor over everything that reports clicks: links, click statics, picture buttons.
    GdkWindow* window = gtk_widget_get_window(box);
    if (!window)
        return FALSE;
    GdkCursor* hand = event->type == GDK_ENTER_NOTIFY && gtk_widget_is_sensitive(box)
                          ? gdk_cursor_new_from_name(gdk_window_get_display(window), "pointer")
                          : nullptr;
    gdk_window_set_cursor(window, hand);
    if (hand)
        g_object_unref(hand);
    return FALSE;
}

// The loaded file picture wins. Otherwise the bitmap resource comes from the image store and is
// not unreferenced here.
GdkPixbuf* StaticControl::Picture(const WindowState& state) {
    if (FilePicture)
        return FilePicture;
    return state.Picture ? Desk.Images().Bitmap(state.Picture) : nullptr;
}

// Drawn at the origin, or centred with SS_CENTERIMAGE. The centring offsets use integer halves: an
// area 100 wide with a 41-wide picture gives x = 29. A picture larger than the area gets a
// negative offset and is cropped on both sides.
int StaticControl::OnDraw(GtkWidget* area, cairo_t* cr, void* self) {
    auto* control = static_cast<StaticControl*>(self);
    GdkPixbuf* picture = control->Picture(control->State());
    if (!picture)
        return FALSE;
    double x = 0;
    double y = 0;
    if (control->State().Style & SS_CENTERIMAGE) {
        x = (gtk_widget_get_allocated_width(area) - gdk_pixbuf_get_width(picture)) / 2;
        y = (gtk_widget_get_allocated_height(area) - gdk_pixbuf_get_height(picture)) / 2;
    }
    gdk_cairo_set_source_pixbuf(cr, picture, x, y);
    cairo_paint(cr);
    return FALSE;
}

// A progress bar whose bar height follows the control. A CSS provider attached to its style
// context is rewritten whenever the height changes, and the position is read from the progress
// record in Refresh.
class ProgressControl final : public Widget {
public:
    ProgressControl(Desktop& desktop, const WindowState& state) : Widget(desktop, state) {
        SetRoot(gtk_progress_bar_new());
        Css = gtk_css_provider_new();
        gtk_style_context_add_provider(gtk_widget_get_style_context(Root()), GTK_STYLE_PROVIDER(Css),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    ~ProgressControl() override { g_object_unref(Css); }

    void Refresh(Change what) override {
        if (what != Change::Progress)
            return;
        const auto data = detail::Read(Hwnd(), [](const detail::WindowRecord& r) { return r.Progress; });
        if (!data)
            return;
        // Example: Low 0, High 200, Pos 50 gives 0.25. An empty or reversed range gives 0.
        // Positions outside the range are clamped to 0 or 1.
        const int span = data->High - data->Low;
        const double fraction = span > 0 ? static_cast<double>(data->Pos - data->Low) / span : 0.0;
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(Root()), std::clamp(fraction, 0.0, 1.0));
    }

protected:
    void Apply(const WindowState& now, const WindowState* before) override {
        // Only a height change rewrites the CSS. The first Apply has no before and always writes
        // it.
        if (before && before->Bounds.Height() == now.Bounds.Height())
            return;
        // The bar fills the control's height, as the system's progress bars do.
        const std::string css = "progressbar trough, progressbar progress { min-height: " +
                                std::to_string(std::max(now.Bounds.Height() - 2, 4)) + "px; }";
        gtk_css_provider_load_from_data(Css, css.c_str(), -1, nullptr);
        // The first Apply also loads the current position, since no Progress change may come
        // before the bar is shown.
        if (!before)
            Refresh(Change::Progress);
    }

private:
    GtkCssProvider* Css;
};

} // namespace

std::unique_ptr<Widget> MakeStatic(Desktop& desktop, const WindowState& state) {
    return std::make_unique<StaticControl>(desktop, state);
}

std::unique_ptr<Widget> MakeProgress(Desktop& desktop, const WindowState& state) {
    return std::make_unique<ProgressControl>(desktop, state);
}

} // namespace plat::gtk
