/*
 * Reads and writes the fixed-layout records carried in node payloads: code-list records, each a
 * code, a name and a 32-bit attribute, and index records, kept as raw bytes whose fields are read
 * at fixed offsets only when asked for. Parsing first checks that the payload holds a whole number
 * of records. A short or empty payload therefore yields no list at all rather than a partial one.
 * The build and append functions write with the same field constants the readers use.
 */
#include "quote/NodeRecords.h"

#include "quote/WireBytes.h"

#include <algorithm>

namespace quote {
namespace {

// Offset and size pairs within one code record; the name starts where the code's 10 bytes end.
constexpr Field CodeField{0, 10};
constexpr Field NameField{10, 20};
constexpr std::size_t AttributeOffset = 30;

// Index record layout: an 8-byte stamp, the code at 13, then floats; bytes 8 to 12 are neither
// read nor written here.
constexpr Field StampField{0, 8};
constexpr Field IndexCodeField{13, 10};
constexpr std::size_t PreviousCloseOffset = 23;
constexpr std::size_t LatestValueOffset = 39;
constexpr std::size_t AmountOffset = 51;

// A payload of whole records, none of them missing.
std::optional<std::size_t> RecordCount(std::string_view payload, std::size_t recordSize) {
    // A payload of two records plus one byte gives nullopt, not two records.
    if (payload.empty() || payload.size() % recordSize != 0)
        return std::nullopt;
    return payload.size() / recordSize;
}

std::string_view View(const std::array<char, IndexRecordSize>& bytes) {
    return {bytes.data(), bytes.size()};
}

} // namespace

std::optional<std::vector<CodeRecord>> ParseCodeRecords(std::string_view payload) {
    auto count = RecordCount(payload, CodeRecordSize);
    if (!count)
        return std::nullopt;
    std::vector<CodeRecord> records;
    records.reserve(*count);
    for (std::size_t i = 0; i < *count; ++i) {
        std::string_view record = payload.substr(i * CodeRecordSize, CodeRecordSize);
        records.push_back({ReadTextField(record, CodeField), ReadTextField(record, NameField),
                           *ReadInt32(record, AttributeOffset)});
    }
    return records;
}

void AppendCodeRecord(std::string& payload, const CodeRecord& record) {
    std::string bytes(CodeRecordSize, '\0');
    WriteTextField(bytes, CodeField, record.Code);
    WriteTextField(bytes, NameField, record.Name);
    WriteInt32(bytes, AttributeOffset, record.Attribute);
    payload += bytes;
}

// Any nonzero byte in the 8-byte stamp counts as a stamp.
bool IndexRecord::HasStamp() const {
    return std::any_of(Bytes.begin(), Bytes.begin() + StampField.Size, [](char c) { return c != '\0'; });
}

std::string IndexRecord::Code() const {
    return ReadTextField(View(Bytes), IndexCodeField);
}
float IndexRecord::PreviousClose() const {
    return *ReadFloat(View(Bytes), PreviousCloseOffset);
}
float IndexRecord::LatestValue() const {
    return *ReadFloat(View(Bytes), LatestValueOffset);
}
float IndexRecord::Amount() const {
    return *ReadFloat(View(Bytes), AmountOffset);
}

IndexRecord BuildIndexRecord(const IndexFields& fields) {
    IndexRecord record;
    // The 64-bit stamp is written as two 32-bit words, low half first: a stamp of 0x1'00000002
    // puts 2 at offset 0 and 1 at offset 4.
    WriteUint32(record.Bytes, StampField.Offset, static_cast<std::uint32_t>(fields.Stamp));
    WriteUint32(record.Bytes, StampField.Offset + 4, static_cast<std::uint32_t>(fields.Stamp >> 32));
    WriteTextField(record.Bytes, IndexCodeField, fields.Code);
    WriteFloat(record.Bytes, PreviousCloseOffset, fields.PreviousClose);
    WriteFloat(record.Bytes, LatestValueOffset, fields.LatestValue);
    WriteFloat(record.Bytes, AmountOffset, fields.Amount);
    return record;
}

std::optional<std::vector<IndexRecord>> ParseIndexRecords(std::string_view payload) {
    auto count = RecordCount(payload, IndexRecordSize);
    if (!count)
        return std::nullopt;
    // Each received record is copied byte for byte, so the accessors read exactly what arrived.
    std::vector<IndexRecord> records(*count);
    for (std::size_t i = 0; i < *count; ++i)
        std::copy_n(payload.data() + i * IndexRecordSize, IndexRecordSize, records[i].Bytes.data());
    return records;
}

} // namespace quote
