#pragma once
// The user's folders as the desktop defines them.
#include <filesystem>

namespace plat {

// $XDG_CONFIG_HOME when it is an absolute path, otherwise $HOME/.config (or the password database's home
// folder when HOME is unset).
std::filesystem::path UserConfigFolder();

} // namespace plat
