#pragma once
// SendBuffer's part of the wire: pack and frame one packet, hand the whole frame to the socket in
// a single send call, trace what the send did. It keeps no state, so any thread may call it at the
// same time as others (each call builds its frame in its own memory).
#include <functional>
#include <string_view>

namespace quote {

// One platform send of the whole frame: bytes sent, or -1.
using FrameSender = std::function<long(std::string_view frame)>;

// True when the packet could be packed, whatever the send did: a failed or short send is traced
// and not repeated. An empty packet is not sent ("压缩出错！").
bool SendFramed(std::string_view packet, const FrameSender& send);

} // namespace quote
