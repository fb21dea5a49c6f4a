#pragma once
// Byte strings written out by hand in the tests, independently of the code under test.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>

inline std::string Le32(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

inline std::string LeFloat(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return Le32(bits);
}

inline std::string Le32s(std::initializer_list<std::uint32_t> values) {
    std::string bytes;
    for (std::uint32_t v : values)
        bytes += Le32(v);
    return bytes;
}

// A text in a fixed-width field: the text, then zeros up to the width.
inline std::string FieldText(std::string_view text, std::size_t width) {
    std::string field(text);
    field.resize(width, '\0');
    return field;
}

// Bytes that zlib cannot shrink.
inline std::string RandomBytes(std::size_t size, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// A frame around a stored block, built by hand.
inline std::string StoredFrame(std::string_view packet) {
    const auto u = static_cast<std::uint32_t>(packet.size());
    return Le32(u + 9) + Le32(u) + Le32(u) + std::string(packet) + std::string(1, '\0');
}

// A packet of the given type and payload, PacketLength set to its real length.
inline std::string Packet(std::uint32_t dataType, std::string_view payload = {}) {
    return Le32s({static_cast<std::uint32_t>(12 + payload.size()), 1, dataType}) + std::string(payload);
}
