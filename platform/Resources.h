#pragma once
// The program's resources: dialog templates, menus and strings, written in resources/*.rc (UTF-8 text
// in the repository; docs/platform.md gives the format), embedded into the executable at build time
// and converted to GBK when they are loaded. Ids are those the system's design names.
#include "platform/Expected.h"
#include "platform/Geometry.h"
#include "platform/Message.h"
#include "platform/Window.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct ControlTemplate {
    int Id = -1; // -1: a control the program never addresses (a label)
    ControlKind Kind = ControlKind::Label;
    std::string Text; // GBK
    Rect Bounds;      // dialog units: left, top, right, bottom
    std::uint32_t Style = WS_CHILD | WS_VISIBLE;
    bool Notify = false;        // statics and pictures: report clicks
    bool DefaultButton = false; // Enter presses it
    int Picture = 0;            // bitmap resource of a picture control
    Colour TextColour;          // black unless given
};

struct DialogTemplate {
    int Id = 0;
    std::string Caption; // GBK
    int Width = 0;       // dialog units
    int Height = 0;
    std::uint32_t Style = WS_POPUP; // DS_CENTER: centred in the work area
    std::string FontName;           // GBK
    int FontSize = 9;               // points
    int Icon = 0;                   // icon resource of the window
    std::vector<ControlTemplate> Controls;
};

struct MenuItem {
    std::string Text; // GBK; empty for a separator
    UINT Command = 0; // 0 for a separator or a pop-up
    bool Default = false;
    std::vector<MenuItem> Popup; // a pop-up's items
    bool IsSeparator() const { return Text.empty() && Command == 0 && Popup.empty(); }
};

struct Menu {
    int Id = 0;
    std::vector<MenuItem> Items;
};

struct ResourceSet {
    std::vector<DialogTemplate> Dialogs;
    std::vector<Menu> Menus;
    std::vector<std::pair<int, std::string>> Strings; // id, GBK text
};

// Parses resource text (UTF-8). The error names the line and what is wrong with it.
Expected<ResourceSet> ParseResources(std::string_view utf8Text, std::string_view sourceName);

// Adds a set to the process's resources; a later id replaces an earlier one. Thread-safe.
void InstallResources(ResourceSet set);

// Copies of installed resources.
Expected<DialogTemplate> FindDialogTemplate(int id);
Expected<Menu> LoadMenu(int id);
// The string resource, or an empty text when there is none (as the system expects of a missing id).
std::string LoadString(int id);

// Dialog units to pixels with the dialog's font metrics as the installed backend measures them.
Rect DialogUnitsToPixels(const DialogTemplate& dialog, const Rect& units);

} // namespace plat
