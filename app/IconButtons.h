#pragma once
// The main window's status-bar icon buttons, as the section "trayicons" of the service-menu file
// lists them: an icon file, the page a click opens and a tool tip. The third one opens the messages.
#include <cstddef>
#include <string>
#include <vector>

class CUIXml;

struct TrayIconButton {
    std::string Icon; // icon file, relative to the program directory (GBK, "\" separators)
    std::string Link; // page address, relative to the web domain or absolute
    std::string Tip;  // tool tip

    bool operator==(const TrayIconButton&) const = default;
};

// At most this many buttons get a window; button i (from 1) has the command id 10000 + i.
inline constexpr std::size_t MaxIconButtons = 9;
inline constexpr int IconButtonBaseId = 10000;
inline constexpr int IconButtonWidth = 30;
// Clicking this button opens the messages, which ends the tray icon's blinking.
inline constexpr int MessagesIconButton = 3;

// The items menulist/trayicons/item1, item2, ... up to the first whose icon attribute is missing.
std::vector<TrayIconButton> ReadTrayIconButtons(CUIXml& menuList);
