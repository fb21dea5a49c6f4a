/*
 * Forwards each Backend request to the Desktop that lives on GTK's thread. Announcements, boxes,
 * menus and navigations are posted and not waited for. Queries that need an answer go through
 * Ui->Call and read back what the lambda wrote. Start builds the Desktop in the thread's start
 * task, and the finish task resets it, so Desk is only touched on that thread. Dialog base units
 * are the one answer worked out on the calling thread; they are cached by font name and point size
 * under UnitsMutex.
 */
#include "platform/gtk/GtkBackend.h"

#include "platform/gtk/Desktop.h"
#include "platform/gtk/Fonts.h"
#include "platform/gtk/Texts.h"
#include "platform/gtk/TopWindow.h"
#include "platform/gtk/UiThread.h"

#include <gtk/gtk.h>

namespace plat::gtk {

DesktopBackend::DesktopBackend(Options options)
    : Settings(std::move(options)), Ui(std::make_unique<UiThread>()) {}

Expected<std::shared_ptr<DesktopBackend>> DesktopBackend::Start(Options options) {
    // The constructor is private, so make_shared cannot build the backend; the raw `self` captured
    // below is the object this shared_ptr owns.
    std::shared_ptr<DesktopBackend> backend(new DesktopBackend(std::move(options)));
    DesktopBackend* self = backend.get();
    const Status started = self->Ui->Start(
        [self] {
            self->Desk = std::make_unique<Desktop>(self->Ui->Box(), self->Settings.Images,
                                                   self->Settings.BrowserViews);
        },
        [self] { self->Desk.reset(); });
    // On failure the half-made backend is released with `backend` here, and only the error goes
    // back to the caller.
    if (!started)
        return started.GetError();
    return backend;
}

DesktopBackend::~DesktopBackend() {
    Ui.reset(); // runs the finish task (the desktop goes on its own thread) and joins
}

void DesktopBackend::ModelChanged(HWND hwnd, Change what) {
    // The lambda copies hwnd and what, so nothing on the caller's stack is needed once it returns.
    Ui->Post([this, hwnd, what] { Desk->Changed(hwnd, what); });
}

void DesktopBackend::ShowMessageBox(const MessageBoxRequest& request) {
    // The request is captured by value, so the caller's copy may go away before the GTK thread
    // shows the box.
    Ui->Post([this, request] { Desk->ShowMessageBox(request); });
}

void DesktopBackend::ShowFileDialog(const FileDialogRequest& request) {
    Ui->Post([this, request] { Desk->ShowFileDialog(request); });
}

void DesktopBackend::ShowPopupMenu(HWND owner, const Menu& popup, Point at) {
    Ui->Post([this, owner, popup, at] { Desk->ShowPopupMenu(owner, popup, at); });
}

void DesktopBackend::BrowserNavigate(HWND browser, const std::string& gbkUrl) {
    Ui->Post([this, browser, gbkUrl] { Desk->BrowserNavigate(browser, gbkUrl); });
}

Rect DesktopBackend::WorkArea() {
    // 1280x800 is what is returned should the task not assign `area`.
    Rect area{0, 0, 1280, 800};
    Ui->Call([&] { area = Desk->WorkArea(); });
    return area;
}

Point DesktopBackend::CursorPos() {
    Point at;
    Ui->Call([&] { at = Desk->CursorPos(); });
    return at;
}

Point DesktopBackend::DialogBaseUnits(const std::string& gbkFontName, int pointSize) {
    const auto key = std::pair{gbkFontName, pointSize};
    {
        std::lock_guard lock(UnitsMutex);
        // The lookup holds the lock, but the measurement below does not, so a slow Pango layout
        // never blocks other callers. Two threads asking for the same new key may both measure it,
        // and the later store wins.
        if (auto found = Units.find(key); found != Units.end())
            return found->second;
    }
    // Measured on the calling thread: the platform may ask while it holds its window model.
    const Point units = MeasureBaseUnits(FontFamily(Shown(gbkFontName)), PixelSize(pointSize));
    // For 9 points, PixelSize gives (9*96+36)/72 = 12 pixels, so the measured font is 12 pixels
    // high.
    std::lock_guard lock(UnitsMutex);
    Units[key] = units;
    return units;
}

void DesktopBackend::Flush() {
    Ui->Call([] { gdk_display_sync(gdk_display_get_default()); });
}

std::optional<Rect> DesktopBackend::ScreenRect(HWND hwnd) {
    std::optional<Rect> rect;
    Ui->Call([&] {
        Widget* widget = Desk->Find(hwnd);
        if (!widget)
            return;
        // A top-level window is located by its client area, a control by its root widget.
        GtkWidget* shown = widget->IsTop() ? widget->Area() : widget->Root();
        GtkWidget* toplevel = gtk_widget_get_toplevel(shown);
        GdkWindow* window = gtk_widget_get_window(toplevel);
        // An unmapped widget, or a toplevel without a GdkWindow yet, leaves the result empty.
        if (!gtk_widget_get_mapped(shown) || !window)
            return;
        int originX = 0;
        int originY = 0;
        // The toplevel's screen origin plus the widget's offset inside the toplevel gives the
        // screen corner; the allocation gives the width and height.
        gdk_window_get_origin(window, &originX, &originY);
        int x = 0;
        int y = 0;
        gtk_widget_translate_coordinates(shown, toplevel, 0, 0, &x, &y);
        const int left = originX + x;
        const int top = originY + y;
        rect = Rect{left, top, left + gtk_widget_get_allocated_width(shown),
                    top + gtk_widget_get_allocated_height(shown)};
    });
    return rect;
}

std::optional<DesktopBackend::WidgetFacts> DesktopBackend::Inspect(HWND control) {
    std::optional<WidgetFacts> facts;
    Ui->Call([&] {
        Widget* widget = Desk->Find(control);
        if (!widget || !widget->Root())
            return;
        // Facts exist once the widget is found, even when no font can be read below; then only
        // ToolTip is filled.
        facts.emplace();
        if (gchar* tip = gtk_widget_get_tooltip_text(widget->Root())) {
            facts->ToolTip = tip;
            // gtk_widget_get_tooltip_text returns a newly allocated copy, freed once it is copied
            // into the string.
            g_free(tip);
        }
        // A label or button draws with the font of the widget that holds its text.
        GtkWidget* text = widget->Root();
        // Descends through single-child containers, such as a button down to its label, to reach
        // the widget whose style carries the font.
        while (GTK_IS_BIN(text) && gtk_bin_get_child(GTK_BIN(text)))
            text = gtk_bin_get_child(GTK_BIN(text));
        GtkStyleContext* style = gtk_widget_get_style_context(text);
        PangoFontDescription* font = nullptr;
        gtk_style_context_get(style, gtk_style_context_get_state(style), GTK_STYLE_PROPERTY_FONT, &font,
                              nullptr);
        if (!font)
            return;
        if (const char* family = pango_font_description_get_family(font))
            facts->FontFamily = family;
        // Pango sizes are in PANGO_SCALE units. An absolute size is already pixels, while a point
        // size is converted as the templates are, so 9 points reports 12.
        const int size = pango_font_description_get_size(font) / PANGO_SCALE;
        facts->FontPixels = pango_font_description_get_size_is_absolute(font) ? size : PixelSize(size);
        pango_font_description_free(font);
    });
    return facts;
}

} // namespace plat::gtk
