#pragma once
// A status bar's panes. Panes are drawn from what the program gives them (text and colour), so a
// pane the program draws itself is a pane whose text and colour it sets.
#include "platform/Geometry.h"
#include "platform/Message.h"

#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct StatusPane {
    int Id = 0;        // the indicator id
    int Width = 100;   // pixels; -1 takes the rest
    std::string Text;  // GBK
    Colour TextColour; // black by default
};

// Any thread (carried to the owner like other changes).
bool StatusBarSetPanes(HWND bar, std::vector<StatusPane> panes);
bool StatusBarSetPaneWidth(HWND bar, int index, int width);
bool StatusBarSetPaneText(HWND bar, int index, std::string_view gbkText, Colour colour = {});
std::vector<StatusPane> StatusBarGetPanes(HWND bar);

} // namespace plat
