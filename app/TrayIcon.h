#pragma once
// CTrayIcon: the program's one notification-area icon. It holds the icon's record (window, id,
// callback message, icon, tip) and gives the default reaction to the icon's mouse messages: a click
// or double click chooses the first item of menu 341, a right click opens that menu.
//
// Threads: used only on the thread of its window (the login dialog's).
#include "platform/Message.h"
#include "platform/TrayIcon.h"

#include <string>
#include <string_view>

class CTrayIcon {
public:
    // The record's window, callback message and tip (the platform shows at most 127 bytes of it); no
    // icon is shown yet.
    void Create(plat::HWND window, plat::UINT callbackMessage, std::string_view gbkTip);
    // Removes the icon.
    virtual ~CTrayIcon();

    // Shows the icon resource `iconId`, changing the one shown, or removes the icon for 0. After a
    // removal or a failed call no icon is held, so the next call adds the icon anew. Returns the
    // platform's result.
    bool SetIcon(int iconId);
    // The tip the next SetIcon gives; an empty tip leaves the shown one as it is.
    void SetTip(std::string_view gbkTip);

    // The default reaction to the callback message; false when the message is not handled.
    virtual bool OnTrayNotification(plat::UINT iconId, plat::UINT mouseMessage);

private:
    plat::NotifyIconData Data;
    bool IconHeld = false;
};
