#pragma once
// The per-user registry: a small typed hive in one file under the user's configuration directory.
//
// Keys are paths of GBK names separated by "\" (e.g. "Software\Marrowby\Quillon个股智能跟踪系统\Flags");
// key and value names compare without regard to ASCII case, as the system expects. Every write replaces
// the hive file atomically (mode 0600). A hive file that cannot be parsed reads as holding no values; the
// first write after that moves it aside to "<hive>.damaged" (a trace line says so) and starts a fresh hive,
// so the damaged bytes stay available to support and the program keeps working.
//
// Thread-safe: any thread may open keys and read or write values; writes of two threads (or two
// processes) never lose each other's changes.
#include "platform/Expected.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The numbers are those of the system's registry types, so traces and files read the same way.
enum class RegType : std::uint32_t { Sz = 1, ExpandSz = 2, Binary = 3, Dword = 4 };

struct RegValue {
    RegType Type = RegType::Binary;
    // Sz and ExpandSz: the GBK text without a terminating NUL; Binary: the bytes; Dword: 4 bytes,
    // little-endian.
    std::string Data;

    static RegValue FromDword(std::uint32_t value);
    static RegValue FromString(std::string_view gbkText, RegType type = RegType::Sz);
    static RegValue FromBinary(std::string_view bytes);

    // The number of a Dword value; nothing for any other type.
    std::optional<std::uint32_t> AsDword() const;
    // The text of an Sz or ExpandSz value; nothing for any other type.
    std::optional<std::string> AsString() const;

    bool operator==(const RegValue&) const = default;
};

// The hive file in use. Default: $XDG_CONFIG_HOME (or ~/.config) + "/quillon/registry". Tests point it
// at a temporary folder; call it before any key is opened.
void SetRegistryFile(std::filesystem::path file);
std::filesystem::path RegistryFile();

class RegistryKey {
public:
    // Opens an existing key; an error when it does not exist (or the hive is missing or damaged).
    static Expected<RegistryKey> Open(std::string_view gbkPath);
    // Opens the key, creating it (and its parents) when missing; an error when the hive cannot be
    // written.
    static Expected<RegistryKey> Create(std::string_view gbkPath);

    // The value and its type; nothing when the value, the key or a readable hive is missing.
    std::optional<RegValue> Query(std::string_view gbkName) const;

    Status Set(std::string_view gbkName, const RegValue& value);
    Status SetDword(std::string_view gbkName, std::uint32_t value) {
        return Set(gbkName, RegValue::FromDword(value));
    }
    Status SetString(std::string_view gbkName, std::string_view gbkText) {
        return Set(gbkName, RegValue::FromString(gbkText));
    }
    Status SetBinary(std::string_view gbkName, std::string_view bytes) {
        return Set(gbkName, RegValue::FromBinary(bytes));
    }

    // Removes the value; an error when it was not there.
    Status Delete(std::string_view gbkName);

    const std::string& Path() const { return KeyPath; }

private:
    explicit RegistryKey(std::string path) : KeyPath(std::move(path)) {}
    std::string KeyPath; // normalised: no empty segments, no leading or trailing "\"
};

} // namespace plat
