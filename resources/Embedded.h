#pragma once
// The resource files built into the program (generated from resources/*.rc at build time).
#include <cstddef>
#include <span>
#include <string_view>

namespace resources {

struct EmbeddedFile {
    std::string_view Name;      // the file's name in resources/
    const unsigned char* Bytes; // UTF-8 text
    std::size_t Size;
};

std::span<const EmbeddedFile> EmbeddedFiles();

} // namespace resources
