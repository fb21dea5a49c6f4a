/*
 * Packs a packet into a frame, sends it in one call and traces the count sent; only a failed pack
 * returns false.
 */
#include "quote/SendFrame.h"

#include "platform/Trace.h"
#include "quote/Block.h"

#include <string>

namespace quote {

bool SendFramed(std::string_view packet, const FrameSender& send) {
    auto frame = PackFrame(packet);
    if (!frame) {
        plat::Trace("压缩出错！\n");
        return false;
    }
    const long sent = send(*frame);
    plat::Trace("SendBuffer Size:" + std::to_string(sent));
    return true;
}

} // namespace quote
