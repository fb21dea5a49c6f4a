#pragma once
// The embedded web browser control. The program asks it to navigate and hears about its events on the
// control's thread. The backend's browser never waits for the program: a navigation about to start
// is held until the program's decision (cancel or go on) arrives, however late.
#include "platform/Message.h"

#include <string>
#include <string_view>

namespace plat {

class BrowserEvents {
public:
    virtual ~BrowserEvents() = default;
    // A navigation is about to start; return true to cancel it. `topLevel`: the page itself, not a frame.
    virtual bool OnBeforeNavigate(HWND browser, const std::string& gbkUrl, bool topLevel) = 0;
    // The page asks for a new window; return true to cancel it (the program may open it its own way).
    virtual bool OnNewWindow(HWND browser, const std::string& gbkUrl) = 0;
    virtual void OnNavigateComplete(HWND browser, const std::string& gbkUrl) = 0;
    virtual void OnDocumentComplete(HWND browser, const std::string& gbkUrl) = 0;
    virtual void OnTitleChange(HWND browser, const std::string& gbkTitle) = 0;
    // The page's script closes its window (window.close()).
    virtual void OnWindowClosing(HWND browser) = 0;
};

// On the browser's thread. `events` must outlive the control or be reset to nullptr first.
bool BrowserSetEvents(HWND browser, BrowserEvents* events);
// Starts a navigation (the before-navigate event is asked first, as for a person's click).
bool BrowserNavigate(HWND browser, std::string_view gbkUrl);
std::string BrowserGetUrl(HWND browser);   // the last address navigated to
std::string BrowserGetTitle(HWND browser); // the page title, as last reported

} // namespace plat
