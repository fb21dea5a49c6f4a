#pragma once
// Texts between the model (GBK) and GTK (UTF-8), and the Windows forms of menu and button labels.
#include "platform/Geometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace plat::gtk {

// What a person sees of a model text; bytes that do not convert show as \xNN.
std::string Shown(std::string_view gbk);
// A person's input for the model; nullopt when it holds a character GBK does not have.
std::optional<std::string> Typed(std::string_view utf8);

// "&Save" -> "_Save", "&&" -> "&", "_" -> "__": a Windows label with its mnemonic as GTK writes it.
// A tab (a menu item's accelerator column) becomes spaces.
std::string Mnemonic(std::string_view utf8);

// "#RRGGBB".
std::string CssColour(Colour colour);

} // namespace plat::gtk
