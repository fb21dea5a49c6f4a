#pragma once
// Little-endian integers, reals and NUL-terminated texts inside packets and node files. Every read
// is checked against the end of the bytes it is given: received packets come from the network.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quote {

// A fixed-width field of a layout: where it starts and how many bytes it holds.
struct Field {
    std::size_t Offset;
    std::size_t Size;

    constexpr std::size_t End() const { return Offset + Size; }
};

std::optional<std::int32_t> ReadInt32(std::string_view bytes, std::size_t offset);
std::optional<std::uint32_t> ReadUint32(std::string_view bytes, std::size_t offset);
std::optional<float> ReadFloat(std::string_view bytes, std::size_t offset);

// The text of a fixed-width field: its bytes up to the first NUL, or the whole field when it has
// none. A field that runs past the end of the bytes holds only what is there.
std::string ReadTextField(std::string_view bytes, Field field);

// A text that runs from offset to its NUL or to the end of the bytes (empty past the end).
std::string ReadTrailingText(std::string_view bytes, std::size_t offset);

// Writers for buffers this program sized itself (a packet being built, a record); the range written must lie
// inside the buffer.
void WriteInt32(std::span<char> bytes, std::size_t offset, std::int32_t value);
void WriteUint32(std::span<char> bytes, std::size_t offset, std::uint32_t value);
void WriteFloat(std::span<char> bytes, std::size_t offset, float value);

// Copies text into the field, cut to Size - 1 bytes so that a NUL inside the field always ends it;
// the rest of the field keeps its bytes (zero in a new packet).
void WriteTextField(std::span<char> bytes, Field field, std::string_view text);

} // namespace quote
