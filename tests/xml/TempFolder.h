/*
 * mkdtemp replaces the trailing XXXXXX under the system's temporary directory with a unique name
 * and creates that folder, or the constructor throws; removal ignores errors so the destructor
 * cannot throw, and copying is deleted so one object owns the folder.
 */
#pragma once
// A fresh folder for one test, removed with everything in it afterwards.
#include <filesystem>
#include <stdexcept>
#include <stdlib.h>
#include <string>

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillon-xml-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        Path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path Path;
};
