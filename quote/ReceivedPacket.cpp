/*
 * Opens a received block through three checks, any of which refuses it. UnpackBlock must succeed,
 * the result must hold a 12-byte header, and its PacketLength must equal the unpacked size.
 * OpenPacket reports the first failed check as a PacketFault with a detail text. ProcessPacket
 * traces that fault, or hands the packet to dispatch.
 */
#include "quote/ReceivedPacket.h"

#include "platform/Trace.h"
#include "quote/Block.h"
#include "quote/Packets.h"

namespace quote {

OpenedPacket OpenPacket(std::string_view block) {
    auto unpacked = UnpackBlock(block);
    if (!unpacked)
        return {PacketFault::DoesNotUnpack, {}, unpacked.GetError().Message};
    auto header = ReadPacketHeader(*unpacked);
    if (!header)
        return {PacketFault::ShorterThanHeader,
                {},
                "packet of " + std::to_string(unpacked->size()) + " bytes is shorter than its header"};
    // A negative PacketLength is refused before the cast, which would otherwise turn it into a
    // huge size.
    if (header->PacketLength < 0 || static_cast<std::size_t>(header->PacketLength) != unpacked->size())
        return {PacketFault::LengthMismatch,
                {},
                "PacketLength " + std::to_string(header->PacketLength) +
                    " differs from the unpacked length " + std::to_string(unpacked->size())};
    return {PacketFault::None, std::move(*unpacked), {}};
}

bool ProcessPacket(std::string_view block, const PacketHandler& dispatch) {
    OpenedPacket opened = OpenPacket(block);
    switch (opened.Fault) {
    case PacketFault::None:
        // The packet stays in opened until this function returns, so dispatch's view remains valid
        // throughout.
        dispatch(opened.Packet);
        return true;
    case PacketFault::DoesNotUnpack:
        plat::Trace("解压出现问题\n");
        return false;
    case PacketFault::ShorterThanHeader:
        plat::Trace("解压出现问题2\n");
        return false;
    case PacketFault::LengthMismatch:
        plat::Trace("丢弃长度不符的包：" + opened.Detail + "\n");
        return false;
    }
    return false;
}

} // namespace quote
