/*
 * Turns the program's embedded BMP and ICO resources, and picture files named at run time, into
 * GdkPixbufs. Bitmap and Icon find a resource by kind and id in the span, decode it once and cache
 * the result, failures included. The store holds one reference per cached picture and releases
 * them all in its destructor. Icons are cut down to the single directory entry nearest the wanted
 * size before decoding, then scaled to exactly that size. The static loaders cache nothing: each
 * returns a new reference, shrunk to fit the box when asked.
 */
#include "platform/gtk/ImageStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtk/gtk.h>
#include <iterator>
#include <vector>

namespace plat::gtk {
namespace {

// The loader sniffs the format from the bytes. The pixbuf belongs to the loader, so it gets its
// own reference before the loader is released, and that reference goes to the caller. The failure
// path closes the loader too before it is unreferenced.
GdkPixbuf* Decode(const unsigned char* data, std::size_t size) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GdkPixbuf* pixbuf = nullptr;
    if (gdk_pixbuf_loader_write(loader, data, size, nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (pixbuf)
            g_object_ref(pixbuf);
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    return pixbuf;
}

// ICO directories store sizes and offsets as little-endian 32-bit values.
std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The ICO entry nearest to `size` (the larger on a tie), as a one-entry ICO file; empty when the
// directory is damaged.
std::vector<unsigned char> NearestEntry(const unsigned char* data, std::size_t length, int size) {
    constexpr std::size_t Header = 6;
    constexpr std::size_t Entry = 16;
    // Bytes 2 and 3 are the ICO type field, which must be 1.
    if (length < Header || data[2] != 1 || data[3] != 0)
        return {};
    const std::size_t count = data[4] | static_cast<std::size_t>(data[5]) << 8;
    // The count is at most 65535, so count * Entry cannot overflow; a directory that runs past the
    // end is refused.
    if (count == 0 || length < Header + count * Entry)
        return {};
    std::size_t best = count;
    int bestDistance = 0;
    int bestSide = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* e = data + Header + i * Entry;
        // A width byte of 0 stands for 256 in an ICO directory.
        const int side = e[0] == 0 ? 256 : e[0];
        const int distance = std::abs(side - size);
        // The offset is checked first so that length - offset cannot wrap. An entry whose data
        // would run past the end is skipped, never chosen.
        if (Le32(e + 12) > length || Le32(e + 8) > length - Le32(e + 12))
            continue; // points outside the file
        // With entries of 16, 32 and 48 and a size of 24, both 16 and 32 are 8 away, and 32 wins
        // the tie as the larger.
        if (best == count || distance < bestDistance || (distance == bestDistance && side > bestSide)) {
            best = i;
            bestDistance = distance;
            bestSide = side;
        }
    }
    if (best == count)
        return {};
    const unsigned char* e = data + Header + best * Entry;
    const std::uint32_t bytes = Le32(e + 8);
    const std::uint32_t offset = Le32(e + 12);
    // Starts as the original 6-byte header plus 16 bytes of the first entry. The count of 1, the
    // chosen entry's first 12 bytes (all but its offset) and a new offset of 22 then overwrite it,
    // so the offset points just past this one-entry directory where the image data is appended.
    std::vector<unsigned char> one(data, data + Header + Entry);
    one[4] = 1;
    one[5] = 0;
    std::copy(e, e + 12, one.begin() + Header);
    const std::uint32_t newOffset = Header + Entry;
    for (int b = 0; b < 4; ++b)
        one[Header + 12 + static_cast<std::size_t>(b)] = static_cast<unsigned char>(newOffset >> (8 * b));
    one.insert(one.end(), data + offset, data + offset + bytes);
    return one;
}

} // namespace

ImageStore::~ImageStore() {
    for (auto& [id, pixbuf] : Bitmaps)
        if (pixbuf)
            g_object_unref(pixbuf);
    for (auto& [key, pixbuf] : Icons)
        if (pixbuf)
            g_object_unref(pixbuf);
}

const EmbeddedImage* ImageStore::Find(ImageKind kind, int id) const {
    for (const EmbeddedImage& image : Images) {
        if (image.Kind == kind && image.Id == id)
            return &image;
    }
    return nullptr;
}

GdkPixbuf* ImageStore::Bitmap(int id) {
    // try_emplace stores a null slot first, so a missing or undecodable bitmap is remembered and
    // not tried again.
    auto [slot, fresh] = Bitmaps.try_emplace(id, nullptr);
    if (fresh) {
        if (const EmbeddedImage* image = Find(ImageKind::Bitmap, id))
            slot->second = Decode(image->Begin, static_cast<std::size_t>(image->End - image->Begin));
    }
    return slot->second;
}

GdkPixbuf* ImageStore::Icon(int id, int size) {
    // Keyed by id and size together, so each size of one icon is decoded and cached on its own.
    auto [slot, fresh] = Icons.try_emplace({id, size}, nullptr);
    if (!fresh)
        return slot->second;
    const EmbeddedImage* image = Find(ImageKind::Icon, id);
    // A missing resource leaves its null slot behind as a remembered failure.
    if (!image)
        return nullptr;
    const auto one = NearestEntry(image->Begin, static_cast<std::size_t>(image->End - image->Begin), size);
    GdkPixbuf* pixbuf = one.empty() ? nullptr : Decode(one.data(), one.size());
    // An entry of another size, such as 32x32 asked for at 20, is scaled to exactly size x size,
    // whatever its proportions.
    if (pixbuf && (gdk_pixbuf_get_width(pixbuf) != size || gdk_pixbuf_get_height(pixbuf) != size)) {
        GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, size, size, GDK_INTERP_BILINEAR);
        g_object_unref(pixbuf);
        pixbuf = scaled;
    }
    slot->second = pixbuf;
    return pixbuf;
}

GdkPixbuf* ImageStore::LoadFile(const std::filesystem::path& file) {
    // The error is discarded; nullptr stands for any failure to read or decode.
    return gdk_pixbuf_new_from_file(file.c_str(), nullptr);
}

GdkPixbuf* ImageStore::LoadFitted(const std::filesystem::path& file, int width, int height) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return nullptr;
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    if (bytes.empty())
        return nullptr;
    // An ICO file is known by its header: reserved bytes 0 and type 1.
    const bool icon = bytes.size() > 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == 0;
    // The entry is chosen by the smaller side of the box, at least 1, so a zero or negative box
    // still picks one.
    const auto one = icon ? NearestEntry(bytes.data(), bytes.size(), std::max(std::min(width, height), 1))
                          : std::vector<unsigned char>();
    GdkPixbuf* pixbuf =
        icon ? (one.empty() ? nullptr : Decode(one.data(), one.size())) : Decode(bytes.data(), bytes.size());
    if (!pixbuf)
        return nullptr;
    const int w = gdk_pixbuf_get_width(pixbuf);
    const int h = gdk_pixbuf_get_height(pixbuf);
    // A non-positive width or height means no limit, and a picture that already fits keeps its own
    // size; nothing is enlarged.
    if (width <= 0 || height <= 0 || (w <= width && h <= height))
        return pixbuf;
    // The smaller of the two ratios, each side at least one pixel.
    const bool byWidth = static_cast<long>(w) * height >= static_cast<long>(h) * width;
    // For a 200x100 picture fitted to 50x50, 200*50 >= 100*50, so the width limits it and the
    // result is 50x25.
    const int fitW = byWidth ? width : std::max(1, w * height / h);
    const int fitH = byWidth ? std::max(1, h * width / w) : height;
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, fitW, fitH, GDK_INTERP_BILINEAR);
    // The scaled copy is a new reference; the decoded one is released.
    g_object_unref(pixbuf);
    return scaled;
}

GdkPixbuf* ImageStore::LoadControlPicture(const WindowState& state, int width, int height) {
    if (state.PictureFile.empty())
        return nullptr;
    // A positive PictureSize caps both sides of the box; zero or less leaves the box as given.
    if (state.PictureSize > 0) {
        width = std::min(width, state.PictureSize);
        height = std::min(height, state.PictureSize);
    }
    return LoadFitted(state.PictureFile, width, height);
}

} // namespace plat::gtk
