/*
 * Implements the per-user registry on top of a text hive file. Open and Query load and parse the
 * whole hive on every call, without the file lock. Every write goes through ModifyHive, which
 * holds HiveMutex and an exclusive flock on "<hive>.lock", reloads the hive and applies a change
 * callback; it rewrites the file atomically only when the callback reports a change. RegistryKey
 * holds nothing but its normalised path, so each call sees the current file. RegValue stores a
 * Dword as four little-endian bytes.
 */
#include "platform/system/Registry.h"

#include "platform/Trace.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/RegistryHive.h"
#include "platform/system/UniqueFd.h"
#include "platform/system/UserFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/file.h>
#include <system_error>

namespace plat {
namespace {

using registry::Hive;
using registry::KeyEntry;

// Guards HiveFileOverride and serialises this process's writes; the lock file next to the hive
// serialises writers of different processes (quillon and quillon-tool).
std::mutex HiveMutex;
// Empty means the default location under the user's config folder.
std::filesystem::path HiveFileOverride;

// Reads the override under the lock, so it is not read while SetRegistryFile is assigning it.
std::filesystem::path CurrentHiveFile() {
    std::lock_guard lock(HiveMutex);
    return HiveFileOverride.empty() ? UserConfigFolder() / "quillon" / "registry" : HiveFileOverride;
}

// Missing and Damaged both leave Data empty, so readers see no keys; Unreadable stops a write.
struct LoadedHive {
    enum { Missing, Good, Damaged, Unreadable } State;
    Hive Data;
    std::string Problem; // Unreadable: why
};

LoadedHive LoadHive(const std::filesystem::path& file) {
    std::error_code error;
    // If exists() itself fails, the code goes on to the read, which then reports Unreadable rather
    // than Missing.
    if (!std::filesystem::exists(file, error) && !error)
        return {LoadedHive::Missing, {}, {}};
    Expected<std::string> text = ReadWholeFile(file);
    if (!text)
        return {LoadedHive::Unreadable, {}, text.GetError().Message};
    std::optional<Hive> hive = registry::ParseHive(*text);
    if (!hive)
        return {LoadedHive::Damaged, {}, {}};
    return {LoadedHive::Good, std::move(*hive), {}};
}

Status PrepareFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // Permissions are narrowed to the owner only when the call created the folder; an existing
    // folder is left as it is.
    if (std::filesystem::create_directories(folder, error))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    if (error)
        return Error{"cannot create the registry folder " + folder.string() + ": " + error.message()};
    return Ok{};
}

// Applies `change` to the hive under both locks and writes the result when `change` reports that it
// changed something. A damaged hive is moved aside first, so that its bytes are kept.
Status ModifyHive(const std::function<Expected<bool>(Hive&)>& change) {
    std::filesystem::path file = CurrentHiveFile();
    // CurrentHiveFile takes the same non-recursive mutex, so it must be called before this lock is
    // taken.
    std::lock_guard lock(HiveMutex);
    if (Status prepared = PrepareFolder(file.parent_path()); !prepared)
        return prepared;
    std::filesystem::path lockPath = file;
    lockPath += ".lock";
    UniqueFd lockFd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lockFd)
        return Error{"cannot open " + lockPath.string() + ": " + std::strerror(errno)};
    // flock waits until other processes release the lock, and an interrupted wait is retried. The
    // lock is released when lockFd closes on return.
    while (::flock(lockFd.Get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return Error{"cannot lock " + lockPath.string() + ": " + std::strerror(errno)};

    LoadedHive loaded = LoadHive(file);
    if (loaded.State == LoadedHive::Unreadable)
        return Error{"the registry cannot be read, so it is not written: " + loaded.Problem};
    Expected<bool> changed = change(loaded.Data);
    // An error from the callback is passed on. false means nothing changed, which succeeds without
    // touching the file.
    if (!changed || !*changed)
        return changed ? Status(Ok{}) : Status(changed.GetError());
    if (loaded.State == LoadedHive::Damaged) {
        std::filesystem::path aside = file;
        aside += ".damaged";
        if (::rename(file.c_str(), aside.c_str()) != 0)
            return Error{"cannot move the damaged registry aside: " + std::string(std::strerror(errno))};
        Trace("registry: the hive file was damaged; it was moved to registry.damaged and a new one begun\n");
    }
    // When the hive was missing or damaged, Data started empty, so the file holds only what the
    // callback added.
    return WriteFileAtomically(file, registry::FormatHive(loaded.Data), 0600);
    // The lock file stays: removing it would let two writers lock different files.
}

} // namespace

// Least significant byte first: 0x11223344 becomes the bytes 44 33 22 11.
RegValue RegValue::FromDword(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return RegValue{RegType::Dword, std::move(bytes)};
}

RegValue RegValue::FromString(std::string_view gbkText, RegType type) {
    // Every type other than ExpandSz, Binary and Dword included, gives Sz.
    return RegValue{type == RegType::ExpandSz ? RegType::ExpandSz : RegType::Sz, std::string(gbkText)};
}

RegValue RegValue::FromBinary(std::string_view bytes) {
    return RegValue{RegType::Binary, std::string(bytes)};
}

// Reads from byte 3 down to byte 0, so 44 33 22 11 gives back 0x11223344. A Dword of any length
// other than 4 gives nothing.
std::optional<std::uint32_t> RegValue::AsDword() const {
    if (Type != RegType::Dword || Data.size() != 4)
        return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(Data[static_cast<std::size_t>(i)]);
    return value;
}

std::optional<std::string> RegValue::AsString() const {
    if (Type != RegType::Sz && Type != RegType::ExpandSz)
        return std::nullopt;
    return Data;
}

void SetRegistryFile(std::filesystem::path file) {
    std::lock_guard lock(HiveMutex);
    HiveFileOverride = std::move(file);
}

std::filesystem::path RegistryFile() {
    return CurrentHiveFile();
}

// A missing, damaged or unreadable hive loads as empty, so each gives "not found". The handle
// keeps the key's spelling as stored in the hive, not the caller's letter case.
Expected<RegistryKey> RegistryKey::Open(std::string_view gbkPath) {
    Expected<std::string> path = registry::NormaliseKeyPath(gbkPath);
    if (!path)
        return path.GetError();
    LoadedHive loaded = LoadHive(CurrentHiveFile());
    const KeyEntry* key = loaded.Data.FindKey(*path);
    if (!key)
        return Error{"registry key not found"};
    return RegistryKey(key->Path);
}

Expected<RegistryKey> RegistryKey::Create(std::string_view gbkPath) {
    Expected<std::string> path = registry::NormaliseKeyPath(gbkPath);
    if (!path)
        return path.GetError();
    std::string stored;
    // The callback reports a change only for a new key, so creating a key that exists does not
    // rewrite the file. AddKey also adds any missing parents.
    Status written = ModifyHive([&](Hive& hive) -> Expected<bool> {
        bool existed = hive.FindKey(*path) != nullptr;
        stored = hive.AddKey(*path).Path;
        return !existed;
    });
    if (!written)
        return written.GetError();
    return RegistryKey(std::move(stored));
}

// The file is read again on each call, so values written by other processes since the key was
// opened are seen.
std::optional<RegValue> RegistryKey::Query(std::string_view gbkName) const {
    LoadedHive loaded = LoadHive(CurrentHiveFile());
    const KeyEntry* key = loaded.Data.FindKey(KeyPath);
    const RegValue* value = key ? key->Find(gbkName) : nullptr;
    if (!value)
        return std::nullopt;
    return *value;
}

Status RegistryKey::Set(std::string_view gbkName, const RegValue& value) {
    // The size is checked before the hive is touched, so a Dword of the wrong size never reaches
    // the file.
    if (value.Type == RegType::Dword && value.Data.size() != 4)
        return Error{"a DWORD value has 4 bytes"};
    // A key removed by another program since it was opened comes back, as a write through an open
    // handle would still succeed.
    return ModifyHive([&](Hive& hive) -> Expected<bool> {
        hive.AddKey(KeyPath).Set(gbkName, value);
        return true;
    });
}

Status RegistryKey::Delete(std::string_view gbkName) {
    // A missing value, or a key removed by another process in the meantime, is an error and leaves
    // the file as it was.
    return ModifyHive([&](Hive& hive) -> Expected<bool> {
        KeyEntry* key = hive.FindKey(KeyPath);
        if (!key || !key->Erase(gbkName))
            return Error{"registry value not found"};
        return true;
    });
}

} // namespace plat
