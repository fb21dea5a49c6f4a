#pragma once
// The program's dialog templates, menus and strings: resources/*.rc, built into the executable.
#include "platform/Expected.h"

namespace resources {

// Parses every built-in resource file and installs it for plat::FindDialogTemplate, plat::LoadMenu
// and plat::LoadString. Call once at start-up (and in tests that build the program's dialogs). The
// error names the file and line of a resource that does not parse.
plat::Status LoadProgramResources();

} // namespace resources
