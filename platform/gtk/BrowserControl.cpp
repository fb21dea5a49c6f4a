/*
 * Wraps a browser view in a sunken frame and turns the view's events into platform input,
 * converting text between the view's UTF-8 and the program's GBK with Typed and Shown. Navigations
 * from the program and from the page both go through input::BrowserBeforeNavigate, and each answer
 * comes back through Later, which posts it to the desktop's mailbox and drops it if the control
 * has been destroyed by then. Without a factory the control uses AddressView, which only shows the
 * address and reports the load as finished.
 */
#include "platform/gtk/BrowserControl.h"

#include "platform/Input.h"
#include "platform/gtk/Desktop.h"
#include "platform/gtk/Texts.h"
#include "platform/gtk/Widget.h"

#include <gtk/gtk.h>

namespace plat::gtk {

BrowserControl::BrowserControl(Desktop& desktop, const WindowState& state, const BrowserViewFactory& factory)
    : Widget(desktop, state), Alive(std::make_shared<bool>(true)) {
    // The control owns the view, so the view's events may capture this; an empty factory falls
    // back to the address view.
    View = factory ? factory(Events()) : MakeAddressView(Events());
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(frame), View->Widget());
    gtk_widget_show(View->Widget());
    SetRoot(frame);
}

BrowserControl::~BrowserControl() {
    *Alive = false;
}

void BrowserControl::Navigate(const std::string& gbkUrl) {
    // The program is asked with the GBK address, but the view loads the converted one, converted
    // once here.
    const std::string url = Shown(gbkUrl);
    (void)input::BrowserBeforeNavigate(Hwnd(), gbkUrl, true, Later([this, url](bool cancel) {
                                           if (!cancel)
                                               View->Load(url);
                                       }));
}

Decide BrowserControl::Later(Decide then) {
    // The returned Decide may be called on the program's thread; it only posts, and the shared
    // flag it copies outlives the control, so the destructor's false makes a late decision a no-op
    // instead of touching a freed View.
    return [box = Desk.Box(), alive = Alive, then = std::move(then)](bool cancel) {
        box->Post([alive, then, cancel] {
            if (*alive)
                then(cancel);
        });
    };
}

BrowserViewEvents BrowserControl::Events() {
    BrowserViewEvents events;
    const HWND hwnd = Hwnd();
    events.BeforeNavigate = [this, hwnd](const std::string& url, bool topLevel, Decide decide) {
        auto gbk = Typed(url);
        // An address with no GBK form, or input the program does not take, is cancelled at once on
        // the GTK thread.
        if (!gbk || !input::BrowserBeforeNavigate(hwnd, *gbk, topLevel, Later(decide)))
            decide(true); // an address the program cannot take, or a control going away
    };
    events.NewWindow = [this, hwnd](const std::string& url, Decide decide) {
        auto gbk = Typed(url);
        if (!gbk || !input::BrowserNewWindow(hwnd, *gbk, Later(decide)))
            decide(true);
    };
    events.NavigateComplete = [hwnd](const std::string& url) {
        (void)input::BrowserNavigateComplete(hwnd, Typed(url).value_or(""));
    };
    events.DocumentComplete = [hwnd](const std::string& url) {
        (void)input::BrowserDocumentComplete(hwnd, Typed(url).value_or(""));
    };
    events.TitleChange = [hwnd](const std::string& title) {
        (void)input::BrowserTitleChange(hwnd, Typed(title).value_or(""));
    };
    events.WindowClosing = [hwnd] { (void)input::BrowserWindowClosing(hwnd); };
    return events;
}

namespace {

class AddressView final : public BrowserView {
public:
    explicit AddressView(BrowserViewEvents events)
        : Events(std::move(events)), Label(gtk_label_new(nullptr)) {
        // Sinking the floating reference gives the view its own hold on the label, released in the
        // destructor, besides the frame's.
        g_object_ref_sink(Label);
        gtk_label_set_selectable(GTK_LABEL(Label), TRUE);
        gtk_label_set_line_wrap(GTK_LABEL(Label), TRUE);
        gtk_label_set_line_wrap_mode(GTK_LABEL(Label), PANGO_WRAP_CHAR);
    }
    ~AddressView() override { g_object_unref(Label); }

    GtkWidget* Widget() override { return Label; }
    // Both completions fire before Load returns, NavigateComplete first.
    void Load(const std::string& url) override {
        gtk_label_set_text(GTK_LABEL(Label), url.c_str());
        Events.NavigateComplete(url);
        Events.DocumentComplete(url);
    }

private:
    BrowserViewEvents Events;
    GtkWidget* Label;
};

} // namespace

std::unique_ptr<BrowserView> MakeAddressView(BrowserViewEvents events) {
    return std::make_unique<AddressView>(std::move(events));
}

std::unique_ptr<Widget> MakeBrowser(Desktop& desktop, const WindowState& state) {
    return std::make_unique<BrowserControl>(desktop, state, desktop.BrowserViews);
}

} // namespace plat::gtk
