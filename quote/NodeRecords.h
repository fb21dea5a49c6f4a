#pragma once
// The fixed-size records of two node files: the code list (".COD", 34-byte CodeRecord) and the
// report (".RPT", 71-byte IndexRecord).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quote {

inline constexpr std::size_t CodeRecordSize = 34;
inline constexpr std::size_t IndexRecordSize = 71;

struct CodeRecord {
    std::string Code; // for example "600000", at most 9 bytes
    std::string Name; // at most 19 bytes
    std::int32_t Attribute = 0;
};

// The records of a ".COD" payload; nothing when its length is 0 or not a multiple of 34.
std::optional<std::vector<CodeRecord>> ParseCodeRecords(std::string_view payload);
void AppendCodeRecord(std::string& payload, const CodeRecord& record);

// One market report record. The client reads a few fields and otherwise carries the record, all
// 71 bytes, unchanged to the main window.
struct IndexRecord {
    std::array<char, IndexRecordSize> Bytes{};

    bool HasStamp() const; // the 8-byte stamp is not all zero in a valid record
    std::string Code() const;
    float PreviousClose() const;
    float LatestValue() const;
    float Amount() const;
};

struct IndexFields {
    std::uint64_t Stamp = 0;
    std::string Code;
    float PreviousClose = 0;
    float LatestValue = 0;
    float Amount = 0;
};
IndexRecord BuildIndexRecord(const IndexFields& fields); // the bytes not listed stay zero

// The records of a ".RPT" payload; nothing when its length is 0 or not a multiple of 71.
std::optional<std::vector<IndexRecord>> ParseIndexRecords(std::string_view payload);

} // namespace quote
