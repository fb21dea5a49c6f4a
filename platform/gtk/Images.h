#pragma once
// The program's bitmaps and icons for the desktop backend, by resource id, and the pictures made
// from them. The bytes come from the executable (quillon_embed_images) or from files the program
// names (a window's background picture).
#include <cstddef>
#include <filesystem>
#include <span>

namespace plat::gtk {

enum class ImageKind { Bitmap, Icon };

// One embedded resource: a BMP file (a bitmap) or an ICO file (an icon).
struct EmbeddedImage {
    ImageKind Kind;
    int Id;
    const unsigned char* Begin;
    const unsigned char* End;
};

// The images linked into the executable by quillon_embed_images.
std::span<const EmbeddedImage> ProgramImages();

} // namespace plat::gtk
