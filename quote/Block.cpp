/*
 * Builds and takes apart the blocks and frames described in the header. PackInto lays a block down
 * at an offset of a string sized for the stored form, lets zlib compress into the packet area,
 * keeps the result only when strictly shorter, then writes both lengths; PackBlock uses offset 0
 * and PackFrame leaves room for the BlockLength it writes last. UnpackBlock checks both signed
 * lengths before allocating, copies when they are equal and otherwise runs zlib's uncompress.
 */
#include "quote/Block.h"

#include "quote/WireBytes.h"

#include <cstring>
#include <zlib.h>

namespace quote {
namespace {

// Packs the packet as a block at offset `at` of out, which is resized to end with the block.
plat::Status PackInto(std::string& out, std::size_t at, std::string_view packet) {
    if (packet.empty())
        return plat::Error{"an empty packet is never sent"};
    if (packet.size() > MaxPlainLength)
        return plat::Error{"packet of " + std::to_string(packet.size()) + " bytes is too long to send"};
    const auto plainLength = static_cast<std::uint32_t>(packet.size());
    // Sized for the stored form, all zero: header, plainLength bytes and pad. zlib's capacity is
    // therefore plainLength, and output that would not fit makes compress fail, which falls back
    // to storing.
    out.assign(at + BlockOverhead + plainLength, '\0');
    char* packed = out.data() + at + BlockHeaderSize;
    uLongf packedLength = plainLength;
    const int result = compress(reinterpret_cast<Bytef*>(packed), &packedLength,
                                reinterpret_cast<const Bytef*>(packet.data()), plainLength);
    if (result == Z_OK && packedLength < plainLength) {
        out.resize(at + BlockOverhead + packedLength);
        // Sets the pad byte after the compressed data to zero.
        out[at + BlockHeaderSize + packedLength] = '\0';
    } else {
        // zlib failed or gained nothing: the packet goes out stored (whatever zlib left in the
        // buffer is overwritten in full).
        packedLength = plainLength;
        std::memcpy(packed, packet.data(), plainLength);
    }
    WriteUint32(out, at, static_cast<std::uint32_t>(packedLength));
    WriteUint32(out, at + 4, plainLength);
    return plat::Ok{};
}

} // namespace

plat::Expected<std::string> PackBlock(std::string_view packet) {
    std::string block;
    if (auto packed = PackInto(block, 0, packet); !packed)
        return packed.GetError();
    return block;
}

plat::Expected<std::string> PackFrame(std::string_view packet) {
    std::string frame;
    if (auto packed = PackInto(frame, FrameHeaderSize, packet); !packed)
        return packed.GetError();
    // Example: a 100-byte packet that compresses to 40 gives a block of 8 + 40 + 1 = 49 bytes, a
    // frame of 53, and BlockLength 49.
    WriteUint32(frame, 0, static_cast<std::uint32_t>(frame.size() - FrameHeaderSize));
    return frame;
}

plat::Expected<std::string> UnpackBlock(std::string_view block) {
    if (block.size() < BlockOverhead)
        return plat::Error{"block of " + std::to_string(block.size()) + " bytes is shorter than 9"};
    const std::int32_t packedLength = *ReadInt32(block, 0);
    const std::int32_t plainLength = *ReadInt32(block, 4);
    if (packedLength < 0 || static_cast<std::size_t>(packedLength) > block.size() - BlockHeaderSize)
        return plat::Error{"PackedLength " + std::to_string(packedLength) + " does not fit a block of " +
                           std::to_string(block.size()) + " bytes"};
    if (plainLength < 0 || static_cast<std::size_t>(plainLength) > MaxPlainLength)
        return plat::Error{"PlainLength " + std::to_string(plainLength) + " is out of range"};

    std::string packet(static_cast<std::size_t>(plainLength), '\0');
    const char* packed = block.data() + BlockHeaderSize;
    // Equal lengths mean the packet was stored, since packing keeps zlib's output only when it is
    // shorter; the bytes are copied as they are.
    if (packedLength == plainLength) {
        std::memcpy(packet.data(), packed, packet.size());
        return packet;
    }
    uLongf unpackedLength = static_cast<uLongf>(plainLength);
    const int result = uncompress(reinterpret_cast<Bytef*>(packet.data()), &unpackedLength,
                                  reinterpret_cast<const Bytef*>(packed), static_cast<uLong>(packedLength));
    if (result != Z_OK)
        return plat::Error{"zlib stream does not unpack (zlib " + std::to_string(result) + ")"};
    return packet;
}

} // namespace quote
