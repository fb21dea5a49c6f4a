#pragma once
// Pictures made from the program's images (GTK thread only): bitmaps at their own size, icons at the
// size asked for (the ICO entry nearest to it), and picture files.
#include "platform/Backend.h"
#include "platform/gtk/Images.h"

#include <filesystem>
#include <map>
#include <span>
#include <utility>

typedef struct _GdkPixbuf GdkPixbuf;

namespace plat::gtk {

class ImageStore {
public:
    explicit ImageStore(std::span<const EmbeddedImage> images) : Images(images) {}
    ~ImageStore();
    ImageStore(const ImageStore&) = delete;
    ImageStore& operator=(const ImageStore&) = delete;

    // Borrowed pictures, kept for the life of the store; nullptr when the resource is missing or
    // damaged.
    GdkPixbuf* Bitmap(int id);
    GdkPixbuf* Icon(int id, int size);

    // A new reference to a picture file, or nullptr when it cannot be read.
    static GdkPixbuf* LoadFile(const std::filesystem::path& file);
    // A new reference to an icon, bitmap or PNG file fitted into width x height (made smaller keeping
    // its proportions, never larger; an icon from its entry nearest to that size), or nullptr when it
    // cannot be read.
    static GdkPixbuf* LoadFitted(const std::filesystem::path& file, int width, int height);
    // A control's picture file at its picture size, within width x height (nullptr: none).
    static GdkPixbuf* LoadControlPicture(const WindowState& state, int width, int height);

private:
    const EmbeddedImage* Find(ImageKind kind, int id) const;

    std::span<const EmbeddedImage> Images;
    std::map<int, GdkPixbuf*> Bitmaps;               // null entries remember a failure
    std::map<std::pair<int, int>, GdkPixbuf*> Icons; // by (id, size)
};

} // namespace plat::gtk
