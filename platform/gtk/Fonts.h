#pragma once
// Dialog fonts: the family GTK draws a Windows dialog font with, its size in pixels, and the dialog
// base units measured from it. Texts in the program's windows are drawn with the font the dialog
// units were measured with, so a template keeps its proportions.
#include "platform/Geometry.h"

#include <string>
#include <string_view>

namespace plat::gtk {

// The point size texts are drawn with in windows that have no template font of their own (the
// dialog font of the program's templates).
inline constexpr int DialogPointSize = 9;

// A font family fontconfig has for a Windows font name (UTF-8); the desktop's sans-serif family
// for the usual dialog fonts.
std::string FontFamily(std::string_view utf8Name);
// Points at the 96 dots per inch that dialog templates are laid out for.
int PixelSize(int points);

// Pixels per 4 horizontal and 8 vertical dialog units: the average width of the letters a-z and A-Z
// (rounded as Windows does) and the font's height. Any thread: it waits for no other.
Point MeasureBaseUnits(const std::string& family, int pixelSize);

} // namespace plat::gtk
