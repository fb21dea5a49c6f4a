/*
 * Reports whether neither display variable names a display.
 */
#include "platform/headless/Headless.h"

#include <cstdlib>

namespace plat::headless {

bool NoDisplayAvailable() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        // An empty value counts as unset.
        return value && *value;
    };
    return !set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

} // namespace plat::headless
