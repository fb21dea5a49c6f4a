#pragma once
// A fresh folder for one test, removed with everything in it afterwards. Short paths, so that local
// socket names fit.
#include <filesystem>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <system_error>

class TempFolder {
public:
    TempFolder() {
        std::string pattern = "/tmp/quillon-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        Path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(Path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(Path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path Path;
};
