#pragma once
// Starting with the system: the desktop's autostart entry, an XDG autostart file
// "<autostart folder>/<application name>.desktop" whose Exec line starts the program. It plays the
// part of the application's value under the machine's Run key: present or not, and which program it
// starts. A folder the user may not write is the failure the system expects; it is reported when the
// folder is opened, before anything is read or written.
#include "platform/Expected.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The folder of autostart entries. Default: $XDG_CONFIG_HOME (or ~/.config) + "/autostart". Tests
// point it elsewhere.
void SetAutostartFolder(std::filesystem::path folder);
std::filesystem::path AutostartFolder();

class Autostart {
public:
    // Opens the autostart folder for reading and writing, creating it when missing. The error says the
    // folder is not writable.
    static Expected<Autostart> Open();

    // The program the entry of `gbkName` starts, when there is one. An entry that is hidden
    // (Hidden=true), or not an autostart entry at all, counts as absent; an entry whose Exec line names
    // no program gives an empty path.
    std::optional<std::filesystem::path> Read(std::string_view gbkName) const;

    // Writes the entry of `gbkName` so that it starts `program`, replacing the file atomically.
    Status Write(std::string_view gbkName, const std::filesystem::path& program) const;

    // Removes the entry of `gbkName`; removing an entry that is not there succeeds.
    Status Remove(std::string_view gbkName) const;

private:
    explicit Autostart(std::filesystem::path folder) : Folder(std::move(folder)) {}
    Expected<std::filesystem::path> EntryFile(std::string_view gbkName) const;
    std::filesystem::path Folder;
};

} // namespace plat
