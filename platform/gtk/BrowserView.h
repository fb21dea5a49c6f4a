#pragma once
// The seam for the embedded browser: what the browser control needs of a web view. The control
// (BrowserControl.cpp) turns the view's events into platform input and the program's navigations
// into loads; a WebKit2GTK view plugs in here through Options::BrowserViews (GtkBackend.h).
// GTK thread only.
#include <functional>
#include <memory>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace plat::gtk {

// A decision of the program, given later (on the GTK thread): true to cancel.
using Decide = std::function<void(bool cancel)>;

// What a view reports. Addresses and titles are UTF-8.
struct BrowserViewEvents {
    // A navigation is about to start (a link, a redirect, a frame); the view holds it until `decide`.
    std::function<void(const std::string& url, bool topLevel, Decide decide)> BeforeNavigate;
    // The page asks for a new window; the view opens none itself.
    std::function<void(const std::string& url, Decide decide)> NewWindow;
    std::function<void(const std::string& url)> NavigateComplete; // the address is committed
    std::function<void(const std::string& url)> DocumentComplete; // the page has loaded
    std::function<void(const std::string& title)> TitleChange;
    std::function<void()> WindowClosing; // the page's script closes its window
};

class BrowserView {
public:
    virtual ~BrowserView() = default;
    // The widget that shows the page; the control owns its place.
    virtual GtkWidget* Widget() = 0;
    // Loads an address the program navigated to (already allowed: no BeforeNavigate for it).
    virtual void Load(const std::string& url) = 0;
};

using BrowserViewFactory = std::function<std::unique_ptr<BrowserView>(BrowserViewEvents events)>;

// A view that loads nothing: it shows the address and reports the load as done at once. The
// backend's browser until a web view is plugged in.
std::unique_ptr<BrowserView> MakeAddressView(BrowserViewEvents events);

} // namespace plat::gtk
