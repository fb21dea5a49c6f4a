#pragma once
// The screen, as the backend knows it (headless: a fixed 1280 x 800 work area).
#include "platform/Geometry.h"

namespace plat {

// The primary screen without the task bar, in pixels.
Rect GetWorkArea();
Point GetCursorPos();

} // namespace plat
