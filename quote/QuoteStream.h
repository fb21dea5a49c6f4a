#pragma once
// The ".SRPT" tag stream and the 128-byte QuoteRecords the client builds from it for the quote
// manager. Items are one tag byte and a 4-byte value; a "C" item starts a record.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quote {

inline constexpr std::size_t QuoteTagItemSize = 5;
inline constexpr std::size_t QuoteRecordSize = 128;

struct QuoteRecord {
    std::array<char, QuoteRecordSize> Bytes{};

    std::string Market() const;
    std::string Code() const;
    // The value of one of the tags "L", "O", "H", "D", "N", "V", "A", "B", "S" (4 bytes, "V" widened
    // to 64 bits), or nothing when the stream did not give it.
    std::optional<std::uint64_t> Value(char tag) const;
};
// Records are handed on laid end to end, count x 128 bytes.
static_assert(sizeof(QuoteRecord) == QuoteRecordSize);

// Reads the items in order. Items before the first "C" belong to the first record; each later
// "C" closes the record being built; the end of the stream closes the last one. A stream without
// "C" yields nothing; a trailing item shorter than 5 bytes is ignored.
std::vector<QuoteRecord> ParseQuoteStream(std::string_view payload, std::string_view market);

void AppendQuoteItem(std::string& stream, char tag, std::uint32_t value);

} // namespace quote
