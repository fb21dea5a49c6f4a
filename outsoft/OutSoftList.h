#pragma once
// The bound software list: programs the user starts from the client, kept in OutSoft.xml in the program
// directory. Names and paths are GBK; the file stores them as they stand although its declaration says
// utf-8, which is how earlier versions of the client wrote it.
#include "platform/Expected.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct OutSoftEntry {
    std::string Name; // shown to the user
    std::string Path; // full path of an executable or shortcut

    bool operator==(const OutSoftEntry&) const = default;
};

using OutSoftList = std::vector<OutSoftEntry>;

inline constexpr std::string_view OutSoftFileName = "OutSoft.xml";

// Appends the file's entries to list. False, with list as it was, when the file cannot be read or its
// root element is not OutSoft.
bool LoadOutSoft(const std::filesystem::path& file, OutSoftList& list);

// Writes list as the file, replacing it atomically.
plat::Status SaveOutSoft(const std::filesystem::path& file, const OutSoftList& list);
