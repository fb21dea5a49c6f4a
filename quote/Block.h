#pragma once
// Frames and blocks of the quote-source stream. A frame is BlockLength and one block; a block is
// PackedLength, PlainLength, the packet packed with zlib (or stored when zlib does not make it
// smaller) and one pad byte.
#include "platform/Expected.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quote {

inline constexpr std::size_t FrameHeaderSize = 4; // BlockLength
inline constexpr std::size_t BlockHeaderSize = 8; // PackedLength, PlainLength
inline constexpr std::size_t BlockOverhead = 9;   // the block header and the pad byte

// The shortest and longest BlockLength a receiver accepts. No block is shorter than its header
// and pad; nothing the server sends comes near the upper limit, so a length outside these means
// the stream has lost its framing (it carries no marker to find the next frame by).
inline constexpr std::size_t MinBlockLength = BlockOverhead;
inline constexpr std::size_t MaxBlockLength = 64 * 1024 * 1024;

// The longest packet packed or unpacked, so that a forged PlainLength cannot make the receiver
// allocate gigabytes before zlib has looked at a single byte.
inline constexpr std::size_t MaxPlainLength = 64 * 1024 * 1024;

// The block of one packet: zlib at the default level when that makes it shorter, otherwise
// stored. Fails for an empty packet (and for one above MaxPlainLength).
plat::Expected<std::string> PackBlock(std::string_view packet);

// The packet a block holds. Fails for a block shorter than 9 bytes, negative lengths, a
// PackedLength beyond the block's end, a PlainLength above MaxPlainLength, and a zlib stream that
// does not unpack into PlainLength bytes. The packet is always PlainLength bytes long (zero-filled
// when the stream ends early).
plat::Expected<std::string> UnpackBlock(std::string_view block);

// The frame SendBuffer hands to the socket in one call: BlockLength, then PackBlock(packet).
plat::Expected<std::string> PackFrame(std::string_view packet);

} // namespace quote
