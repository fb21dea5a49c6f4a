#pragma once
// Inside the platform: the nested message loop of modal dialogs, message boxes and file dialogs.
#include <functional>

namespace plat::detail {

// Runs the calling thread's messages until `done` is true (checked after every message). When
// WM_QUIT arrives first it is posted again for the outer loop and the result is false.
bool RunModalLoop(const std::function<bool()>& done);

} // namespace plat::detail
