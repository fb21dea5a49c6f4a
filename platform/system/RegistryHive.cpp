/*
 * Holds the registry hive in memory and converts it to and from text. Names and paths are GBK byte
 * strings: SameName folds ASCII case but compares each lead byte and its following byte exactly.
 * The text starts with a header line, then has a "[path]" line per key followed by
 * "name=type:data" lines, and ends with "end". FormatHive writes this form. ParseHive returns
 * nothing for any text that strays from it, and callers treat that as a damaged hive. Keys keep
 * the order they were added in.
 */
#include "platform/system/RegistryHive.h"

#include <algorithm>
#include <cstdio>

namespace plat::registry {
namespace {

constexpr std::string_view Header = "quillon-registry 1";
constexpr std::string_view Trailer = "end";

// A byte of 0x81 or more starts a two-byte GBK character whose second byte may be ASCII, including
// "\" and letters, so callers skip that byte.
bool IsLeadByte(char c) {
    return static_cast<unsigned char>(c) >= 0x81;
}

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Calls `segment` for each piece between "\" separators, never splitting a GBK character.
template <class F> void ForEachSegment(std::string_view path, F segment) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        // Skipping the trail byte means a trail byte equal to "\" is never taken as a separator.
        if (i < path.size() && IsLeadByte(path[i])) {
            ++i;
            continue;
        }
        if (i == path.size() || path[i] == '\\') {
            segment(path.substr(start, i - start));
            start = i + 1;
        }
    }
}

const char* TypeName(RegType type) {
    switch (type) {
    case RegType::Sz:
        return "sz";
    case RegType::ExpandSz:
        return "expand_sz";
    case RegType::Binary:
        return "binary";
    case RegType::Dword:
        return "dword";
    }
    // Reached only by a value outside the four enumerators; TypeFromName then refuses "?" when the
    // file is read.
    return "?";
}

std::optional<RegType> TypeFromName(std::string_view name) {
    for (RegType type : {RegType::Sz, RegType::ExpandSz, RegType::Binary, RegType::Dword})
        if (name == TypeName(type))
            return type;
    return std::nullopt;
}

// Bytes outside printable ASCII, and "%", "=", "[" and "]", become "%XX" in upper-case hex, so a
// value never breaks the line format: "a b" becomes "a%20b". ":" and "\" are kept; the parser
// finds the first "=" and then the first ":" after it.
std::string Escape(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x21 || b > 0x7E || c == '%' || c == '=' || c == '[' || c == ']') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Each "%" needs two hex digits after it, in either letter case: "a%2" and "%zz" fail, "a%20"
// gives "a b".
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::string HexBytes(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
        out += hex;
    }
    return out;
}

// Two hex digits per byte; an odd length or a non-hex digit fails.
std::optional<std::string> ParseHexBytes(std::string_view text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

std::string FormatData(const RegValue& value) {
    if (value.Type == RegType::Dword) {
        char hex[9];
        // Eight lower-case hex digits, most significant first: 0x11223344 is written "11223344",
        // unlike the little-endian bytes in Data.
        std::snprintf(hex, sizeof hex, "%08x", *value.AsDword());
        return hex;
    }
    if (value.Type == RegType::Binary)
        return HexBytes(value.Data);
    return Escape(value.Data);
}

std::optional<RegValue> ParseValue(RegType type, std::string_view data) {
    if (type == RegType::Dword) {
        if (data.size() != 8)
            return std::nullopt;
        std::optional<std::string> bytes = ParseHexBytes(data);
        if (!bytes)
            return std::nullopt;
        std::uint32_t number = 0;
        // The digits are read most significant first, so "11223344" gives 0x11223344, and
        // FromDword stores it little-endian again.
        for (char c : *bytes)
            number = (number << 8) | static_cast<unsigned char>(c);
        return RegValue::FromDword(number);
    }
    std::optional<std::string> bytes = type == RegType::Binary ? ParseHexBytes(data) : Unescape(data);
    if (!bytes)
        return std::nullopt;
    return RegValue{type, std::move(*bytes)};
}

} // namespace

// "Abc" equals "aBC". Folding never changes the length, so strings of different lengths cannot
// match.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A lead byte in the last position falls through to the folded comparison, which leaves
        // bytes of 0x80 and up unchanged.
        if (IsLeadByte(a[i]) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// Empty segments are dropped: "\Software\\A\" becomes "Software\A". Input that is empty or only
// separators fails.
Expected<std::string> NormaliseKeyPath(std::string_view gbkPath) {
    std::string path;
    ForEachSegment(gbkPath, [&](std::string_view segment) {
        if (segment.empty())
            return;
        if (!path.empty())
            path += '\\';
        path += segment;
    });
    if (path.empty())
        return Error{"a registry key needs a name"};
    return path;
}

const RegValue* KeyEntry::Find(std::string_view name) const {
    for (const auto& [valueName, value] : Values)
        if (SameName(valueName, name))
            return &value;
    return nullptr;
}

// A name matching in any letter case is replaced in place, keeping its stored spelling and
// position; otherwise the value is appended.
void KeyEntry::Set(std::string_view name, const RegValue& value) {
    for (auto& [valueName, stored] : Values)
        if (SameName(valueName, name)) {
            stored = value;
            return;
        }
    Values.emplace_back(std::string(name), value);
}

bool KeyEntry::Erase(std::string_view name) {
    auto found =
        std::find_if(Values.begin(), Values.end(), [&](auto& entry) { return SameName(entry.first, name); });
    if (found == Values.end())
        return false;
    Values.erase(found);
    return true;
}

const KeyEntry* Hive::FindKey(std::string_view path) const {
    for (const KeyEntry& key : Keys)
        if (SameName(key.Path, path))
            return &key;
    return nullptr;
}

// Reuses the const search. The cast removes only the const this call added, since this object is
// not const.
KeyEntry* Hive::FindKey(std::string_view path) {
    return const_cast<KeyEntry*>(static_cast<const Hive*>(this)->FindKey(path));
}

// "A\B\C" adds "A", "A\B" and "A\B\C" in that order, skipping those already present. Callers pass
// paths from NormaliseKeyPath, so the last prefix built equals path and the final lookup finds it.
KeyEntry& Hive::AddKey(std::string_view path) {
    // Parents first, as the system's registry has them.
    std::string prefix;
    ForEachSegment(path, [&](std::string_view segment) {
        if (!prefix.empty())
            prefix += '\\';
        prefix += segment;
        if (!FindKey(prefix))
            Keys.push_back(KeyEntry{prefix, {}});
    });
    return *FindKey(path);
}

std::string FormatHive(const Hive& hive) {
    // Keys and values are written in stored order, so parsing the output gives the same hive back.
    std::string text(Header);
    text += '\n';
    for (const KeyEntry& key : hive.Keys) {
        text += "[" + Escape(key.Path) + "]\n";
        for (const auto& [name, value] : key.Values)
            text += Escape(name) + "=" + TypeName(value.Type) + ":" + FormatData(value) + "\n";
    }
    text += Trailer;
    text += '\n';
    return text;
}

std::optional<Hive> ParseHive(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        // Text without a final newline is refused, so a file cut short reads as damaged.
        if (end == std::string_view::npos)
            return std::nullopt; // every line ends with a newline, the last one too
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    // Empty text gives no lines and fails here too.
    if (lines.size() < 2 || lines.front() != Header || lines.back() != Trailer)
        return std::nullopt;

    Hive hive;
    KeyEntry* key = nullptr;
    // Only the lines between the header and the trailer are read. An empty line has no "=" and
    // fails below.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        std::string_view line = lines[i];
        // The path is unescaped and normalised. A bad escape, an empty path, or a key already
        // present in any letter case fails the whole parse.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::optional<std::string> escaped = Unescape(line.substr(1, line.size() - 2));
            Expected<std::string> path = escaped ? NormaliseKeyPath(*escaped) : Error{};
            if (!path || hive.FindKey(*path))
                return std::nullopt;
            hive.Keys.push_back(KeyEntry{std::move(*path), {}});
            // key points at the entry for the latest header; a value line before any header fails.
            key = &hive.Keys.back();
            continue;
        }
        std::size_t equals = line.find('=');
        // The type runs from the first "=" to the next ":". Escaped names contain no "=", and the
        // data after the colon may contain further ":".
        std::size_t colon = equals == std::string_view::npos ? equals : line.find(':', equals);
        if (!key || colon == std::string_view::npos)
            return std::nullopt;
        std::optional<std::string> name = Unescape(line.substr(0, equals));
        std::optional<RegType> type = TypeFromName(line.substr(equals + 1, colon - equals - 1));
        // A value name repeated within one key, ignoring case, fails the parse.
        if (!name || !type || key->Find(*name))
            return std::nullopt;
        std::optional<RegValue> value = ParseValue(*type, line.substr(colon + 1));
        if (!value)
            return std::nullopt;
        key->Values.emplace_back(std::move(*name), std::move(*value));
    }
    return hive;
}

} // namespace plat::registry
