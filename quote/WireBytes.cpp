/*
 * Reads and writes little-endian values one byte at a time, so results do not depend on the host's
 * byte order. Readers return nothing when four bytes are not there, and they clamp texts to the
 * end of the bytes. Writers take a buffer sized by the program and only assert their range.
 */
#include "quote/WireBytes.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

namespace quote {

std::optional<std::uint32_t> ReadUint32(std::string_view bytes, std::size_t offset) {
    // Testing offset first keeps the subtraction from wrapping: offset 10 on 8 bytes gives
    // nothing, while offset 4 on 8 bytes reads bytes 4 to 7.
    if (offset > bytes.size() || bytes.size() - offset < 4)
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t{static_cast<unsigned char>(bytes[offset + i])} << (8 * i);
    return value;
}

std::optional<std::int32_t> ReadInt32(std::string_view bytes, std::size_t offset) {
    auto value = ReadUint32(bytes, offset);
    if (!value)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<float> ReadFloat(std::string_view bytes, std::size_t offset) {
    auto value = ReadUint32(bytes, offset);
    if (!value)
        return std::nullopt;
    return std::bit_cast<float>(*value);
}

std::string ReadTextField(std::string_view bytes, Field field) {
    if (field.Offset >= bytes.size())
        return {};
    // substr clamps Size to what remains: field {60, 24} on 70 bytes reads 10 bytes.
    std::string_view text = bytes.substr(field.Offset, field.Size);
    return std::string(text.substr(0, text.find('\0')));
}

std::string ReadTrailingText(std::string_view bytes, std::size_t offset) {
    if (offset >= bytes.size())
        return {};
    std::string_view text = bytes.substr(offset);
    return std::string(text.substr(0, text.find('\0')));
}

void WriteUint32(std::span<char> bytes, std::size_t offset, std::uint32_t value) {
    assert(offset <= bytes.size() && bytes.size() - offset >= 4);
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void WriteInt32(std::span<char> bytes, std::size_t offset, std::int32_t value) {
    WriteUint32(bytes, offset, static_cast<std::uint32_t>(value));
}

void WriteFloat(std::span<char> bytes, std::size_t offset, float value) {
    WriteUint32(bytes, offset, std::bit_cast<std::uint32_t>(value));
}

void WriteTextField(std::span<char> bytes, Field field, std::string_view text) {
    assert(field.Size > 0 && field.End() <= bytes.size());
    // A 45-byte text in a 40-byte field copies 39 bytes and puts the NUL at Offset + 39.
    const std::size_t length = std::min(text.size(), field.Size - 1);
    std::memcpy(bytes.data() + field.Offset, text.data(), length);
    bytes[field.Offset + length] = '\0';
}

} // namespace quote
