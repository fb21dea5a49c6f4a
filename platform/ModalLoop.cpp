/*
 * done is checked before each wait, so a box already answered returns true without reading a
 * message.
 */
#include "platform/ModalLoop.h"

#include "platform/MessageLoop.h"

namespace plat::detail {

bool RunModalLoop(const std::function<bool()>& done) {
    Msg msg;
    while (!done()) {
        if (!GetMessage(msg)) {
            PostQuitMessage(static_cast<int>(msg.WParam));
            return false;
        }
        DispatchMessage(msg);
    }
    return true;
}

} // namespace plat::detail
