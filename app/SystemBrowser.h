#pragma once
// Showing an address in the system's browser: the program "iexplore" (the desktop's browser here) is
// asked first; when that start fails, the address itself is opened with the default handler. A
// failure of both is only traced.
#include <string_view>

void OpenInSystemBrowser(std::string_view address);
