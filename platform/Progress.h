#pragma once
// Progress bar: a range, a step and a position.
#include "platform/Message.h"

namespace plat {

bool ProgressSetRange(HWND bar, int low, int high);
bool ProgressSetStep(HWND bar, int step);
bool ProgressSetPos(HWND bar, int pos); // clamped to the range
bool ProgressStepIt(HWND bar);          // wraps to the low end past the high end
int ProgressGetPos(HWND bar);

} // namespace plat
