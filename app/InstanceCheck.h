#pragma once
// The single-instance check of start-up. The first instance keeps the instance lock for the life of
// the process and answers each later instance by bringing forward its main window, once that window
// carries the marker property. A later instance never shows a window of its own.
#include "platform/system/SingleInstance.h"

#include <filesystem>
#include <optional>

class CInstanceCheck {
public:
    explicit CInstanceCheck(std::filesystem::path runtimeFolder);

    // True when this process is the first instance. False when another instance runs (which has
    // been asked to bring its main window forward) or when the check cannot be made.
    bool IsFirstInstance();

private:
    std::filesystem::path Folder;
    std::optional<plat::SingleInstance> Instance;
};

// The first top-level window carrying the marker property is restored when minimised, told it is
// shown, shown maximised and brought to the foreground. False when no window carries the property.
bool ActivateMarkedWindow();
