#pragma once
// From a received block to a packet that is safe to dispatch: unpacked, at least a header long,
// and exactly as long as its PacketLength says, so that no payload is read past its end.
#include <functional>
#include <string>
#include <string_view>

namespace quote {

enum class PacketFault {
    None,
    DoesNotUnpack,     // traced "解压出现问题\n"
    ShorterThanHeader, // traced "解压出现问题2\n"
    LengthMismatch,    // PacketLength differs from the unpacked length
};

struct OpenedPacket {
    PacketFault Fault = PacketFault::None;
    std::string Packet; // valid when Fault is None
    std::string Detail; // UTF-8, why the block was refused
};

OpenedPacket OpenPacket(std::string_view block);

using PacketHandler = std::function<void(std::string_view packet)>;

// Opens the block and hands the packet to dispatch (CMySocket::DispatchPacket); a block that does
// not open is traced and dropped, and false returned. The block is not touched once dispatch
// runs, so dispatch may receive again (see CFrameReader::BlockHandler).
bool ProcessPacket(std::string_view block, const PacketHandler& dispatch);

} // namespace quote
