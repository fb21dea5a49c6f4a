/*
 * Keeps at most one balloon per top-level window, stored in that window's record. ShowBalloon and
 * HideBalloon first resolve the given handle to its top-level window. They then change the record
 * through Mutate under Change::Balloon, with a second lambda that builds the event-log line, while
 * IsBalloonShown only reads the record.
 */
#include "platform/Balloon.h"

#include "platform/EventLog.h"
#include "platform/WindowModel.h"

namespace plat {

using namespace detail;

namespace {

// Names the icon for the log line; None and any value outside the enum give "none".
const char* IconWord(BalloonIcon icon) {
    switch (icon) {
    case BalloonIcon::Info:
        return "info";
    case BalloonIcon::Warning:
        return "warning";
    case BalloonIcon::Error:
        return "error";
    case BalloonIcon::None:
        break;
    }
    return "none";
}

} // namespace

bool ShowBalloon(HWND control, std::string_view gbkTitle, std::string_view gbkText, BalloonIcon icon) {
    const HWND top = GetTopLevel(control);
    bool ok = false;
    Mutate(
        top, Change::Balloon,
        [&](WindowRecord& r) {
            // Set only inside the change lambda, so ShowBalloon returns false when Mutate never
            // reaches the record.
            ok = true;
            r.Balloon = BalloonData{control, std::string(gbkTitle), std::string(gbkText), icon};
            // Always true: showing a balloon again, even an identical one, counts as a change.
            return true;
        },
        [&](Model& model, const WindowRecord&) {
            return "balloon shown " + NameLocked(model, control) + " " + QuoteText(gbkTitle) + " " +
                   QuoteText(gbkText) + " " + IconWord(icon);
        });
    return ok;
}

bool HideBalloon(HWND window) {
    const HWND top = GetTopLevel(window);
    HWND control;
    Mutate(
        top, Change::Balloon,
        [&](WindowRecord& r) {
            if (!r.Balloon)
                return false;
            control = r.Balloon->Control;
            r.Balloon.reset();
            return true;
        },
        [&](Model& model, const WindowRecord&) { return "balloon hidden " + NameLocked(model, control); });
    // Reports whether the top-level window exists, not whether a balloon was there to hide.
    return IsWindow(top);
}

bool IsBalloonShown(HWND window) {
    return Read(GetTopLevel(window), [](const WindowRecord& r) { return r.Balloon.has_value(); })
        .value_or(false);
}

} // namespace plat
