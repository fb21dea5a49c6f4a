/*
 * Reads numbered trayicons items from the service-menu file until one lacks an icon; a missing
 * link or tip becomes empty.
 */
#include "app/IconButtons.h"

#include "xml/UIXml.h"

#include <optional>

std::vector<TrayIconButton> ReadTrayIconButtons(CUIXml& menuList) {
    std::vector<TrayIconButton> buttons;
    // The loop has no upper bound; only a missing icon ends it.
    for (int i = 1;; ++i) {
        const std::string path = "menulist/trayicons/item" + std::to_string(i);
        std::optional<std::string> icon = menuList.ReadText(path, "icon");
        if (!icon)
            return buttons;
        buttons.push_back({std::move(*icon), menuList.ReadText(path, "link").value_or(""),
                           menuList.ReadText(path, "tip").value_or("")});
    }
}
