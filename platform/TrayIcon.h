#pragma once
// The notification-area icon. The program adds, changes and removes icons; a person's mouse actions on
// an icon arrive as the callback message posted to its window (wParam the icon id, lParam the mouse
// message: 513 left press, 515 left double click, 517 right release). Blinking is the program's own
// business (a timer that swaps icons).
#include "platform/Message.h"

#include <string>
#include <vector>

namespace plat {

enum class NotifyIconOp { Add, Modify, Delete };

struct NotifyIconData {
    HWND Window;              // receives the callback message
    UINT Id = 0;              // the icon's id within that window
    UINT CallbackMessage = 0; // 0: none (ignored unless SetMessage)
    int Icon = 0;             // icon resource shown (ignored unless SetIcon)
    std::string Tip;          // GBK, at most 127 bytes shown (ignored unless SetTip)
    bool SetMessage = false;
    bool SetIcon = false;
    bool SetTip = false;
};

// Add fails when the (window, id) icon exists, Modify and Delete when it does not.
bool ShellNotifyIcon(NotifyIconOp op, const NotifyIconData& data);

struct TrayIconState {
    HWND Window;
    UINT Id = 0;
    UINT CallbackMessage = 0;
    int Icon = 0;
    std::string Tip; // GBK
};
std::vector<TrayIconState> GetTrayIcons();

} // namespace plat
