#pragma once
// The notification-area icons: a status icon per icon of the model, with its picture and tip; a
// person's clicks are reported as the icon's mouse messages (GTK thread only).
#include "platform/TrayIcon.h"

#include <map>
#include <utility>

typedef struct _GtkStatusIcon GtkStatusIcon;
typedef union _GdkEvent GdkEvent;

namespace plat::gtk {

class ImageStore;

class TrayIcons {
public:
    explicit TrayIcons(ImageStore& images) : Images(images) {}
    ~TrayIcons();
    TrayIcons(const TrayIcons&) = delete;
    TrayIcons& operator=(const TrayIcons&) = delete;

    // Brings the icons in line with the model's.
    void Update();
    // The last click on an icon (nullptr before the first): the menu the program shows for it starts
    // its pointer grab with it.
    const GdkEvent* LastClick() const { return Clicked; }

private:
    struct Icon {
        GtkStatusIcon* Status;
        TrayIconState State;
    };
    void ShowPicture(Icon& icon, int size);
    static int OnButton(GtkStatusIcon* status, void* event, void* self);
    static int OnSize(GtkStatusIcon* status, int size, void* self);
    static void OnMenuKey(GtkStatusIcon* status, unsigned button, unsigned time, void* self);
    Icon* Find(GtkStatusIcon* status);

    ImageStore& Images;
    std::map<std::pair<std::uint32_t, UINT>, Icon> Icons; // by (window, id)
    GdkEvent* Clicked = nullptr;
};

} // namespace plat::gtk
