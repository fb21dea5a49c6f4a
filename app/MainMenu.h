#pragma once
// The main window's menu bar: menu resource 130 with a "常用软件" menu before its last item ("帮助"):
// "设置" (the bound software dialog) and one item per bound program, labelled with its name.
#include "outsoft/OutSoftList.h"
#include "platform/Expected.h"
#include "platform/Resources.h"

inline constexpr int IDR_MAINFRAME_MENU = 130;

// Commands of the main window's menus.
inline constexpr int ID_OUTSOFT_SETTINGS = 32784;
inline constexpr int ID_OUTSOFT_FIRST = 32790; // the first bound program; one command each
inline constexpr int ID_OUTSOFT_LAST = 32800;
inline constexpr int ID_SYSTEM_SETTINGS = 32809;
inline constexpr int ID_HELP_PAGE = 32811;
inline constexpr int ID_ABOUT_PAGE = 32813;
inline constexpr int ID_APP_ABOUT = 57664;

// The menu bar for these bound programs; only the first eleven get an item, as the commands run out.
// An error when menu 130 is missing.
plat::Expected<plat::Menu> MainMenuBar(const OutSoftList& programs);
