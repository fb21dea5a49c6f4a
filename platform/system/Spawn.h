#pragma once
// Starting a program that lives on its own (internal to the shell).
#include "platform/Expected.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::spawn {

// Starts `program` with `arguments` in `directory` (empty: ours), in a session of its own, with
// default signal handling, standard input from /dev/null and none of our descriptors but standard output
// and error. A double fork: the middle child starts the program and ends at once; we reap it before
// returning, and the program is adopted by the system, so no child of ours is left behind. Failures up to
// and including the exec (not found, not executable, bad folder) are reported.
Status StartDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::filesystem::path& directory);

// The first executable regular file called `name` in the folders of $PATH.
std::optional<std::filesystem::path> FindInPath(std::string_view name);

// True for an executable regular file.
bool IsExecutableFile(const std::filesystem::path& file);

} // namespace plat::spawn
