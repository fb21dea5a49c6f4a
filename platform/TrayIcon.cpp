/*
 * Keeps notification-area icons in the shared model as (window, id) entries. ShellNotifyIcon finds
 * the pair under the model mutex, applies Add, Modify or Delete and builds an event line. It
 * announces that line after the lock is released. GetTrayIcons returns a copy of the list.
 */
#include "platform/TrayIcon.h"

#include "platform/EventLog.h"
#include "platform/WindowModel.h"

#include <algorithm>

namespace plat {

using namespace detail;

namespace {

constexpr std::size_t MaxTipBytes = 127;

// Cuts a GBK text to at most `limit` bytes without splitting a two-byte character.
std::string CutGbk(const std::string& text, std::size_t limit) {
    std::size_t end = 0;
    while (end < text.size()) {
        // Lead bytes 0x81 and above take two bytes. Example: limit 3 on "a" followed by two
        // two-byte characters keeps "a" and the first character (3 bytes), because the second
        // would end at byte 5.
        const std::size_t width = static_cast<unsigned char>(text[end]) >= 0x81 ? 2 : 1;
        if (end + width > limit)
            break;
        end += width;
    }
    // The min covers a trailing lone lead byte, which would push `end` one past the text's size.
    return text.substr(0, std::min(end, text.size()));
}

} // namespace

bool ShellNotifyIcon(NotifyIconOp op, const NotifyIconData& data) {
    std::string line;
    {
        Model& model = TheModel();
        std::lock_guard lock(model.Mutex);
        auto found = std::find_if(model.Tray.begin(), model.Tray.end(), [&](const TrayIconState& icon) {
            return icon.Window == data.Window && icon.Id == data.Id;
        });
        const std::string id = std::to_string(data.Id);
        switch (op) {
        case NotifyIconOp::Add:
        case NotifyIconOp::Modify: {
            const bool adding = op == NotifyIconOp::Add;
            // One test covers both operations: Add needs no entry and Modify needs one, and both
            // need the window still in the model.
            if (adding == (found != model.Tray.end()) || !Find(model, data.Window))
                return false;
            if (adding)
                found = model.Tray.insert(model.Tray.end(), TrayIconState{data.Window, data.Id, 0, 0, {}});
            if (data.SetMessage)
                found->CallbackMessage = data.CallbackMessage;
            if (data.SetIcon)
                found->Icon = data.Icon;
            if (data.SetTip)
                found->Tip = CutGbk(data.Tip, MaxTipBytes);
            // The line shows the icon and tip as they now stand, not only the fields this call
            // set.
            line = std::string("tray ") + (adding ? "add " : "modify ") + id + " icon " +
                   std::to_string(found->Icon) + " " + QuoteText(found->Tip);
            break;
        }
        case NotifyIconOp::Delete:
            if (found == model.Tray.end())
                return false;
            model.Tray.erase(found);
            line = "tray delete " + id;
            break;
        }
    }
    // Delete does not check that the window still exists; only the (window, id) entry must.
    Announce(data.Window, Change::Tray, line);
    return true;
}

std::vector<TrayIconState> GetTrayIcons() {
    Model& model = TheModel();
    std::lock_guard lock(model.Mutex);
    return model.Tray;
}

} // namespace plat
