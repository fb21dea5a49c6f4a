#pragma once
// Timers per (window, id). The tick arrives as WM_TIMER (wParam = id) through the window's own
// queue, only when the queue has nothing else to deliver, and at most once per due time: ticks that
// were missed while the thread was busy do not pile up. Deadlines follow the installed plat::Clock.
#include "platform/Message.h"

#include <cstdint>

namespace plat {

// Starts or restarts timer `id` of the window with a period of `elapseMs` (0 counts as 1). Setting an
// id again replaces the earlier timer and its due time. Callable from any thread. Returns `id`, or 0
// when the window does not exist.
UINT SetTimer(HWND hwnd, UINT id, std::uint32_t elapseMs);

// Stops the timer; false when there was none. A tick already taken from the queue is not undone.
bool KillTimer(HWND hwnd, UINT id);

} // namespace plat
