#pragma once
// The registry hive in memory and its file format (internal to the registry).
//
//   quillon-registry 1
//   [Software\Marrowby\Quillon%B8%F6...\Flags]
//   ExitFlag=dword:00000001
//   1=sz:1
//   2=binary:0a1b2c
//   end
//
// Names and texts are GBK bytes; bytes outside printable ASCII and the characters "%=[]" are written as
// %XX. The closing "end" line tells a complete file from a cut one.
#include "platform/Expected.h"
#include "platform/system/Registry.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::registry {

struct KeyEntry {
    std::string Path; // normalised, as first created
    std::vector<std::pair<std::string, RegValue>> Values;

    const RegValue* Find(std::string_view name) const;
    // Sets or replaces the value; a replaced value keeps the spelling of its name.
    void Set(std::string_view name, const RegValue& value);
    // False when the value was not there.
    bool Erase(std::string_view name);
};

struct Hive {
    std::vector<KeyEntry> Keys;

    const KeyEntry* FindKey(std::string_view path) const;
    KeyEntry* FindKey(std::string_view path);
    // The key, created with its parents when missing.
    KeyEntry& AddKey(std::string_view path);
};

// Names compare without regard to ASCII case; the second byte of a GBK character is compared as it is,
// since it may fall in the ASCII letter range.
bool SameName(std::string_view a, std::string_view b);

// "\a\\b\" -> "a\b"; an error for a path without any name.
Expected<std::string> NormaliseKeyPath(std::string_view gbkPath);

std::string FormatHive(const Hive& hive);
// Nothing when the text is not a complete, well-formed hive.
std::optional<Hive> ParseHive(std::string_view text);

} // namespace plat::registry
