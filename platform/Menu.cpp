/*
 * Formats menus for log lines and hands pop-up menus to the backend and menu bars to the model.
 * MenuItemsText recurses into sub-menus: a separator followed by a pop-up "File" holding command 5
 * "Open" as default gives -, "File" [5 "Open" default]. TrackPopupMenu logs before the backend
 * shows the menu.
 */
#include "platform/Menu.h"

#include "platform/EventLog.h"
#include "platform/WindowModel.h"

namespace plat {

using namespace detail;

// The fields of a menu line (WindowModel.h).
std::string detail::MenuItemsText(const std::vector<MenuItem>& items) {
    std::string text;
    for (const MenuItem& item : items) {
        if (!text.empty())
            text += ", ";
        if (item.IsSeparator()) {
            text += "-";
        } else if (!item.Popup.empty()) {
            text += QuoteText(item.Text) + " [" + MenuItemsText(item.Popup) + "]";
        } else {
            text +=
                std::to_string(item.Command) + " " + QuoteText(item.Text) + (item.Default ? " default" : "");
        }
    }
    return text;
}

bool TrackPopupMenu(const Menu& popup, HWND owner, Point at) {
    if (!IsWindow(owner))
        return false;
    LogEvent("menu shown " + EventName(owner) + " " + MenuItemsText(popup.Items));
    GetBackend().ShowPopupMenu(owner, popup, at);
    return true;
}

bool SetMenu(HWND window, Menu menu) {
    // The text is built before the menu is moved into the record, since the move leaves menu
    // empty.
    const std::string items = MenuItemsText(menu.Items);
    return Mutate(
        window, Change::MenuBar,
        [&](WindowRecord& r) {
            r.MenuBar = std::move(menu);
            return true;
        },
        [&](Model& model, const WindowRecord&) {
            return "menu bar " + NameLocked(model, window) + " " + items;
        });
}

} // namespace plat
