/*
 * Forwards the work-area and cursor-position queries to whatever backend GetBackend returns.
 */
#include "platform/Screen.h"

#include "platform/Backend.h"

namespace plat {

Rect GetWorkArea() {
    return GetBackend().WorkArea();
}

Point GetCursorPos() {
    return GetBackend().CursorPos();
}

} // namespace plat
