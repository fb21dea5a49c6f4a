/*
 * Finds and parses the version record that the header describes. ReadVersionRecord maps the whole
 * file read-only, searches it for each occurrence of the marker and hands the bytes from there on
 * to ParseVersionRecord until one parses. The parser checks the hex length field, the ':' after it
 * and the NUL after the entries, splits the entries into Key=Value lines and insists on the
 * required keys. ParseVersionNumber turns a dotted or comma-separated text into four 16-bit parts,
 * and ProductVersion applies it to the record's ProductVersion entry.
 */
#include "platform/system/VersionRecord.h"

#include "platform/system/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>

namespace plat {
namespace {

constexpr std::string_view Marker = "$QUILLON-VERSION-RECORD$";
constexpr std::size_t LengthDigits = 8;
constexpr std::size_t MaxEntriesLength = 4096;
// A candidate that parses but lacks any of these keys is rejected, so the search in the file goes
// on to the next marker.
constexpr std::string_view RequiredKeys[] = {"ProductVersion", "FileVersion", "PrivateBuild"};

// A read-only view of a whole file, unmapped when it goes.
class MappedFile {
public:
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() {
        if (Data)
            ::munmap(Data, Size);
    }
    static Expected<std::unique_ptr<MappedFile>> Open(const std::filesystem::path& file) {
        UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat info {};
        if (!fd || ::fstat(fd.Get(), &info) != 0)
            return Error{"cannot read " + file.string() + ": " + std::strerror(errno)};
        if (!S_ISREG(info.st_mode))
            return Error{"not a file: " + file.string()};
        auto mapped = std::unique_ptr<MappedFile>(new MappedFile);
        mapped->Size = static_cast<std::size_t>(info.st_size);
        // mmap rejects a zero length, so an empty file yields an object with no data; Bytes then
        // returns an empty view, in which no marker is found.
        if (mapped->Size == 0)
            return mapped;
        void* data = ::mmap(nullptr, mapped->Size, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
        if (data == MAP_FAILED)
            return Error{"cannot read " + file.string() + ": " + std::strerror(errno)};
        mapped->Data = data;
        return mapped;
    }
    std::string_view Bytes() const { return {static_cast<const char*>(Data), Data ? Size : 0}; }

private:
    MappedFile() = default;
    void* Data = nullptr;
    std::size_t Size = 0;
};

std::optional<std::size_t> ParseHexLength(std::string_view digits) {
    std::size_t value = 0;
    // All eight characters must be hex digits: from_chars stopping early, as on ':' or a space,
    // rejects the field.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::string> VersionRecord::Get(std::string_view key) const {
    auto found = Entries.find(std::string(key));
    if (found == Entries.end())
        return std::nullopt;
    return found->second;
}

Expected<VersionRecord> ParseVersionRecord(std::string_view text) {
    const Error invalid{"not a valid version record"};
    // Example: for a marker of M characters the entries start at M + 9; a length field "0000001A"
    // means 26 bytes, so the text must hold at least M + 35 characters.
    if (!text.starts_with(Marker) || text.size() < Marker.size() + LengthDigits + 1)
        return invalid;
    std::optional<std::size_t> length = ParseHexLength(text.substr(Marker.size(), LengthDigits));
    std::size_t start = Marker.size() + LengthDigits + 1;
    if (!length || *length > MaxEntriesLength || text[start - 1] != ':' || text.size() < start + *length)
        return invalid;
    // In a file the record is a C string: its entries end where the string does.
    if (text.size() > start + *length && text[start + *length] != '\0')
        return invalid;

    VersionRecord record;
    std::string_view entries = text.substr(start, *length);
    while (!entries.empty()) {
        std::size_t end = entries.find('\n');
        std::string_view line = entries.substr(0, end);
        std::size_t equals = line.find('=');
        // Every entry must end with '\n' (a last line without one fails the whole record) and have
        // a non-empty key; the value may be empty or hold further '='.
        if (end == std::string_view::npos || equals == std::string_view::npos || equals == 0)
            return invalid;
        // A repeated key keeps its last value.
        record.Entries[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
        entries.remove_prefix(end + 1);
    }
    for (std::string_view key : RequiredKeys)
        if (!record.Get(key))
            return Error{"the version record has no " + std::string(key)};
    return record;
}

Expected<VersionRecord> ReadVersionRecord(const std::filesystem::path& file) {
    Expected<std::unique_ptr<MappedFile>> mapped = MappedFile::Open(file);
    if (!mapped)
        return mapped.GetError();
    std::string_view bytes = (*mapped)->Bytes();
    const std::boyer_moore_horspool_searcher searcher(Marker.begin(), Marker.end());
    // The reader's own copy of the marker is followed by its terminating NUL, not a record: go on
    // until a candidate parses.
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), searcher)) != bytes.end(); ++at) {
        std::size_t offset = static_cast<std::size_t>(at - bytes.begin());
        Expected<VersionRecord> record = ParseVersionRecord(bytes.substr(offset));
        if (record)
            return record;
    }
    return Error{"no version record in " + file.string()};
}

// Example: "1.2,3" gives 1, 2, 3, 0; "1..2", "1.2." and "70000" fail on an empty or too large
// part, and a fifth part fails because the count is checked before each part is read.
Expected<VersionNumber> ParseVersionNumber(std::string_view text) {
    const std::string whole(text);
    VersionNumber number;
    std::size_t part = 0;
    while (true) {
        if (part == number.Parts.size())
            return Error{"a version has at most four parts: " + whole};
        std::size_t end = text.find_first_of(".,");
        std::string_view digits = text.substr(0, end);
        unsigned value = 0;
        auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc() || stop != digits.data() + digits.size() || value > 0xFFFF)
            return Error{"not a version: " + whole};
        number.Parts[part++] = static_cast<std::uint16_t>(value);
        if (end == std::string_view::npos)
            return number;
        text.remove_prefix(end + 1);
    }
}

Expected<VersionNumber> ProductVersion(const VersionRecord& record) {
    std::optional<std::string> text = record.Get("ProductVersion");
    if (!text)
        return Error{"the version record has no ProductVersion"};
    return ParseVersionNumber(*text);
}

} // namespace plat
