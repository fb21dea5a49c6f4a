#pragma once
// Menus from menu resources: a menu bar or pop-up built from the items, each choice reported as a
// menu command of the owner window (platform/Input.h).
#include "platform/Message.h"
#include "platform/Resources.h"

#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef union _GdkEvent GdkEvent;

namespace plat::gtk {

// Adds the items to a GtkMenuShell (a menu bar or a menu); choosing one reports its command to `owner`.
void FillMenu(GtkWidget* shell, const std::vector<MenuItem>& items, HWND owner);

// Shows a pop-up menu at a screen position; the menu destroys itself when it closes. `trigger`: the
// click the menu answers (its pointer grab starts from it), or nullptr.
void PopupMenu(const Menu& popup, HWND owner, Point at, GtkWidget* ownerWindow, const GdkEvent* trigger);

} // namespace plat::gtk
