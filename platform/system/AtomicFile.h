#pragma once
// Replacing a file so that a crash leaves either the old or the new contents, never a part: the bytes go
// to a temporary file in the same folder, are flushed to disk, and the temporary file is renamed over the
// target. No temporary file is left behind on failure.
#include "platform/Expected.h"

#include <filesystem>
#include <string_view>
#include <sys/types.h>

namespace plat {

Status WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, mode_t mode = 0644);

// The whole file; an error when it cannot be opened or read.
Expected<std::string> ReadWholeFile(const std::filesystem::path& file);

} // namespace plat
