#pragma once
// The program directory: the folder of the running executable, which holds config.xml, zbinfo.dat,
// OutSoft.xml, config/menu/menulist.xml, Download/ and receives updates. The system names its files
// relative to it with "\" separators; on disk they become "/".
#include "platform/Expected.h"

#include <filesystem>
#include <string_view>

namespace plat {

// The running executable (from /proc/self/exe), unless a test has set another.
std::filesystem::path ProgramPath();
// The folder of ProgramPath().
std::filesystem::path ProgramDirectory();

// Makes the program appear to run from `executable` (tests and the demo); an empty path restores the
// real one.
void SetProgramPath(std::filesystem::path executable);

// base + a relative GBK name such as "config\menu\menulist.xml" ("\" and "/" both separate). A name
// that does not convert from GBK, is absolute, or climbs out of base with ".." is an error, so a name
// taken from a file or the network cannot reach outside the folder.
Expected<std::filesystem::path> RelativeTo(const std::filesystem::path& base, std::string_view gbkName);

// RelativeTo(ProgramDirectory(), gbkName).
Expected<std::filesystem::path> ProgramFile(std::string_view gbkName);

} // namespace plat
