#pragma once
// The version record of our executables, in place of the system's version resource. CMake generates it
// into each executable (cmake/VersionRecord.cmake) as one text:
//
//   "$QUILLON-VERSION-RECORD$" 8 hex digits (length of the entries) ":" entries
//
// where the entries are lines "Key=Value\n" (ProductVersion, FileVersion, PrivateBuild, ...). Any file
// can be searched for it, so an update can be checked before it is installed.
#include "platform/Expected.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

struct VersionRecord {
    std::map<std::string, std::string> Entries;

    std::optional<std::string> Get(std::string_view key) const;
};

// Four 16-bit parts, most significant first; as the system compares them, in two double words.
struct VersionNumber {
    std::array<std::uint16_t, 4> Parts{};

    std::uint32_t High() const { return (std::uint32_t{Parts[0]} << 16) | Parts[1]; }
    std::uint32_t Low() const { return (std::uint32_t{Parts[2]} << 16) | Parts[3]; }
    auto operator<=>(const VersionNumber&) const = default;
};

// The first valid record in the file. Errors: the file cannot be read, or holds no record.
Expected<VersionRecord> ReadVersionRecord(const std::filesystem::path& file);

// Parses the record text itself (from the marker on); exposed for the tests and the tools.
Expected<VersionRecord> ParseVersionRecord(std::string_view text);

// "a.b.c.d" (or "a,b,c,d"), each part a decimal number below 65536; missing parts are 0.
Expected<VersionNumber> ParseVersionNumber(std::string_view text);

// The ProductVersion of the record, parsed.
Expected<VersionNumber> ProductVersion(const VersionRecord& record);

} // namespace plat
