#pragma once
// The client area of a window: a GtkLayout that holds the child windows at their model positions and
// paints the window's background picture, tiled from the top-left corner.
#include "platform/Message.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkPixbuf GdkPixbuf;

namespace plat::gtk {

class ImageStore;

class ClientArea {
public:
    ClientArea();
    ~ClientArea();
    ClientArea(const ClientArea&) = delete;
    ClientArea& operator=(const ClientArea&) = delete;

    GtkWidget* Layout() const { return Widget; }
    // Reads the window's background from the model (a picture file, else a bitmap resource).
    void LoadBackground(HWND hwnd, ImageStore& images);

private:
    static int Draw(GtkWidget* widget, void* cr, void* self);

    GtkWidget* Widget; // owned by whoever packs it
    GdkPixbuf* Picture = nullptr;
};

} // namespace plat::gtk
