/*
 * Browser control calls: setting the events handler and starting a navigation check the record's
 * kind first, and the getters return the URL and title held in the record, or empty when there is
 * no record.
 */
#include "platform/Browser.h"

#include "platform/WindowModel.h"

namespace plat {

using namespace detail;

bool BrowserSetEvents(HWND browser, BrowserEvents* events) {
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    WindowRecord* r = Find(model, browser);
    // Only the thread that owns the browser may set its handler.
    if (!r || r->State.Kind != ControlKind::Browser || r->State.Thread != CurrentQueue()->Id)
        return false;
    r->Browser.Events = events;
    return true;
}

bool BrowserNavigate(HWND browser, std::string_view gbkUrl) {
    if (Read(browser, [](const WindowRecord& r) { return r.State.Kind; }).value_or(ControlKind::Window) !=
        ControlKind::Browser)
        return false;
    const std::string url(gbkUrl);
    return OnOwner(browser, [&] { GetBackend().BrowserNavigate(browser, url); });
}

std::string BrowserGetUrl(HWND browser) {
    return Read(browser, [](const WindowRecord& r) { return r.Browser.Url; }).value_or("");
}

std::string BrowserGetTitle(HWND browser) {
    return Read(browser, [](const WindowRecord& r) { return r.Browser.Title; }).value_or("");
}

} // namespace plat
