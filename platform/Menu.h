#pragma once
// Pop-up menus and menu bars. A chosen item reaches its owner window as WM_COMMAND (wParam =
// MakeWParam(command, 0), lParam 0), posted.
#include "platform/Geometry.h"
#include "platform/Resources.h"

namespace plat {

// Shows a pop-up menu at a screen position and returns at once; the choice, if any, arrives later.
bool TrackPopupMenu(const Menu& popup, HWND owner, Point at);
// Gives a top-level window a menu bar (an empty menu removes it).
bool SetMenu(HWND window, Menu menu);

} // namespace plat
