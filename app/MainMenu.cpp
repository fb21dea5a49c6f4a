/*
 * Builds the main window's menu bar from menu resource 130 and puts a software menu before its
 * last item. That menu holds the settings item, then a separator and one item per bound program,
 * each with its own command in the ID_OUTSOFT range.
 */
#include "app/MainMenu.h"

#include <algorithm>

namespace {

// A menu shows "&" as the mark of the next character's key; a name's own "&" is doubled.
std::string MenuLabel(const std::string& name) {
    std::string label;
    for (const char c : name) {
        label += c;
        // A doubled "&" shows as a plain one, so a name "A&B" gives "A&&B" and is shown as "A&B".
        if (c == '&')
            label += '&';
    }
    return label;
}

} // namespace

plat::Expected<plat::Menu> MainMenuBar(const OutSoftList& programs) {
    auto bar = plat::LoadMenu(IDR_MAINFRAME_MENU);
    if (!bar)
        return bar.GetError();
    plat::MenuItem software{"常用软件", 0, false, {plat::MenuItem{"设置", ID_OUTSOFT_SETTINGS, false, {}}}};
    // The range 32790 to 32800 holds 11 commands, so a list of 15 programs shows only the first
    // 11.
    const std::size_t shown = std::min<std::size_t>(programs.size(), ID_OUTSOFT_LAST - ID_OUTSOFT_FIRST + 1);
    if (shown > 0)
        software.Popup.push_back(plat::MenuItem{});
    for (std::size_t i = 0; i < shown; ++i) {
        software.Popup.push_back(plat::MenuItem{
            MenuLabel(programs[i].Name), static_cast<plat::UINT>(ID_OUTSOFT_FIRST + i), false, {}});
    }
    // An empty bar gets the menu appended; otherwise it goes before the last item.
    const auto before = bar->Items.empty() ? bar->Items.end() : bar->Items.end() - 1;
    bar->Items.insert(before, std::move(software));
    return bar;
}
