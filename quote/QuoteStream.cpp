/*
 * Builds 128-byte QuoteRecords from the tag stream and reads them back. ParseQuoteStream walks the
 * payload in 5-byte items. A "C" item writes the code and, after the first one, closes the record
 * being built. Any other tag listed in TagSlots stores its 4-byte value and an int32 seen flag at
 * that slot's offsets. QuoteRecord::Value looks in the same table, so the parser and the accessors
 * share one layout, and AppendQuoteItem writes items in the format the parser reads.
 */
#include "quote/QuoteStream.h"

#include "quote/WireBytes.h"

#include <algorithm>
#include <cstdio>

namespace quote {
namespace {

constexpr Field MarketField{8, 5};
constexpr Field CodeField{13, 10};

struct TagSlot {
    char Tag;
    std::size_t ValueOffset;
    std::size_t SeenOffset; // int32 1 once the tag was seen
};

// "V" is the one value stored widened to 64 bits.
constexpr char VolumeTag = 'V';
// Value offsets and seen-flag offsets are separate columns; V alone reserves 8 value bytes, 48 to
// 55, before A at 56.
constexpr std::array<TagSlot, 9> TagSlots{{
    {'L', 24, 80},
    {'O', 28, 84},
    {'H', 32, 88},
    {'D', 36, 92},
    {'N', 40, 96},
    {VolumeTag, 48, 100},
    {'A', 56, 104},
    {'B', 60, 108},
    {'S', 68, 116},
}};

// A tag missing from the table gives nullptr, which the parser skips and Value answers with
// nothing.
const TagSlot* FindSlot(char tag) {
    auto slot =
        std::find_if(TagSlots.begin(), TagSlots.end(), [tag](const TagSlot& s) { return s.Tag == tag; });
    return slot == TagSlots.end() ? nullptr : &*slot;
}

std::string_view View(const QuoteRecord& record) {
    return {record.Bytes.data(), record.Bytes.size()};
}

QuoteRecord NewRecord(std::string_view market) {
    QuoteRecord record;
    WriteTextField(record.Bytes, MarketField, market);
    return record;
}

// The code number in decimal, at least 6 digits, cut to what the code field holds.
void SetCode(QuoteRecord& record, std::int32_t number) {
    char code[16];
    // The code is zero-padded to six digits, so 1 gives "000001". A value above 2^31 that turned
    // negative keeps its sign: 4294967295 gives "-00001".
    std::snprintf(code, sizeof code, "%06d", number);
    WriteTextField(record.Bytes, CodeField, code);
}

} // namespace

std::string QuoteRecord::Market() const {
    return ReadTextField(View(*this), MarketField);
}
std::string QuoteRecord::Code() const {
    return ReadTextField(View(*this), CodeField);
}

std::optional<std::uint64_t> QuoteRecord::Value(char tag) const {
    const TagSlot* slot = FindSlot(tag);
    // The seen flag tells a value of 0 apart from a tag the stream never gave.
    if (!slot || *ReadInt32(View(*this), slot->SeenOffset) == 0)
        return std::nullopt;
    std::uint64_t value = *ReadUint32(View(*this), slot->ValueOffset);
    if (tag == VolumeTag)
        value |= std::uint64_t{*ReadUint32(View(*this), slot->ValueOffset + 4)} << 32;
    return value;
}

std::vector<QuoteRecord> ParseQuoteStream(std::string_view payload, std::string_view market) {
    std::vector<QuoteRecord> records;
    QuoteRecord current = NewRecord(market);
    bool named = false; // a "C" has been read
    // The loop stops once fewer than 5 bytes remain: a 12-byte payload gives items at 0 and 5 and
    // ignores the last 2 bytes.
    for (std::size_t at = 0; payload.size() - at >= QuoteTagItemSize; at += QuoteTagItemSize) {
        const char tag = payload[at];
        const std::uint32_t value = *ReadUint32(payload, at + 1);
        if (tag == 'C') {
            // The first "C" closes nothing, so tags read before it stay in the first record.
            if (named) {
                records.push_back(current);
                current = NewRecord(market);
            }
            named = true;
            SetCode(current, static_cast<std::int32_t>(value));
        } else if (const TagSlot* slot = FindSlot(tag)) {
            // The 4 bytes as they came; "V" gets its upper half zero, as the record starts zeroed.
            WriteUint32(current.Bytes, slot->ValueOffset, value);
            WriteUint32(current.Bytes, slot->SeenOffset, 1);
        }
    }
    if (named)
        records.push_back(current);
    return records;
}

void AppendQuoteItem(std::string& stream, char tag, std::uint32_t value) {
    // A tag byte, then the value's 4 little-endian bytes.
    std::string item(QuoteTagItemSize, '\0');
    item[0] = tag;
    WriteUint32(item, 1, value);
    stream += item;
}

} // namespace quote
