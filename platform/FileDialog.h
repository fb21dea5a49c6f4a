#pragma once
// The open-file dialog: modal, a nested loop on the calling thread until a person confirms or
// cancels (the headless backend takes the path from the script's `answer`).
#include "platform/Message.h"

#include <filesystem>
#include <optional>
#include <string>

namespace plat {

struct OpenFileRequest {
    std::string DefaultExtension; // GBK, e.g. "*.exe"
    std::string Filter;           // GBK, "description|patterns|description|patterns||"
    bool HideReadOnly = false;
    bool OverwritePrompt = false;
};

struct OpenFileResult {
    std::filesystem::path Path; // full path
    std::string FileName;       // GBK, the name as the dialog reports it (without folders)
};

std::optional<OpenFileResult> GetOpenFileName(HWND owner, const OpenFileRequest& request);

} // namespace plat
