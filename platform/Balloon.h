#pragma once
// Balloon tips: a tool-tip pointing at a control, one per top-level window (a new one replaces the
// old). It stays until hidden or replaced.
#include "platform/Message.h"

#include <string_view>

namespace plat {

enum class BalloonIcon { None, Info, Warning, Error };

bool ShowBalloon(HWND control, std::string_view gbkTitle, std::string_view gbkText,
                 BalloonIcon icon = BalloonIcon::None);
// Hides the balloon of the top-level window of `window` (a control or the window itself), if shown.
bool HideBalloon(HWND window);
bool IsBalloonShown(HWND window);

} // namespace plat
