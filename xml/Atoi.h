#pragma once
// Numbers in the program's documents are read the way atoi reads them: leading white space, an
// optional sign, then the leading digits; anything else gives 0. Values beyond int32 are clamped.
#include <string_view>

int AtoI(std::string_view text);
