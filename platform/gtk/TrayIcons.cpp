/*
 * Keeps one GtkStatusIcon for each tray icon GetTrayIcons lists, keyed by the window value and id.
 * Update deletes icons no longer listed, creates new ones, and refreshes each icon's picture,
 * tooltip and title. Button presses, size changes and the menu key are traced back to their entry
 * through Find. They then reach the program as the mouse messages its callback handles. The last
 * button event is kept as a copy in Clicked, which is freed when replaced or on destruction.
 */
#include "platform/gtk/TrayIcons.h"

#include "platform/Input.h"
#include "platform/gtk/ImageStore.h"
#include "platform/gtk/Texts.h"

#include <gtk/gtk.h>

// GtkStatusIcon is deprecated in GTK 3 but it is GTK's only way to the notification area of X11
// desktops (the system tray protocol); it stays here until the program moves to GTK 4.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace plat::gtk {
namespace {

// Used when the status icon reports a size of zero or less.
constexpr int DefaultSize = 22;

} // namespace

TrayIcons::~TrayIcons() {
    if (Clicked)
        gdk_event_free(Clicked);
    for (auto& [key, icon] : Icons) {
        g_signal_handlers_disconnect_by_data(icon.Status, this);
        g_object_unref(icon.Status);
    }
}

void TrayIcons::Update() {
    // emplace keeps the first state for a duplicate key.
    std::map<std::pair<std::uint32_t, UINT>, TrayIconState> wanted;
    for (const TrayIconState& state : GetTrayIcons())
        wanted.emplace(std::pair{state.Window.Value, state.Id}, state);
    for (auto it = Icons.begin(); it != Icons.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        // Handlers are disconnected and the icon hidden before the unref, so no signal reaches the
        // erased entry.
        g_signal_handlers_disconnect_by_data(it->second.Status, this);
        gtk_status_icon_set_visible(it->second.Status, FALSE);
        g_object_unref(it->second.Status);
        it = Icons.erase(it);
    }
    for (auto& [key, state] : wanted) {
        auto [slot, fresh] = Icons.try_emplace(key, Icon{nullptr, state});
        Icon& icon = slot->second;
        if (fresh) {
            icon.Status = gtk_status_icon_new();
            gtk_status_icon_set_name(icon.Status, "quillon");
            g_signal_connect(icon.Status, "button-press-event", G_CALLBACK(&TrayIcons::OnButton), this);
            g_signal_connect(icon.Status, "button-release-event", G_CALLBACK(&TrayIcons::OnButton), this);
            g_signal_connect(icon.Status, "size-changed", G_CALLBACK(&TrayIcons::OnSize), this);
            g_signal_connect(icon.Status, "popup-menu", G_CALLBACK(&TrayIcons::OnMenuKey), this);
        }
        // The picture is reloaded only for a new icon or a changed image; State is set first
        // because ShowPicture reads State.Icon.
        if (fresh || icon.State.Icon != state.Icon) {
            icon.State = state;
            ShowPicture(icon, gtk_status_icon_get_size(icon.Status));
        }
        icon.State = state;
        gtk_status_icon_set_tooltip_text(icon.Status, Shown(state.Tip).c_str());
        gtk_status_icon_set_title(icon.Status, Shown(state.Tip).c_str());
        gtk_status_icon_set_visible(icon.Status, TRUE);
    }
}

void TrayIcons::ShowPicture(Icon& icon, int size) {
    GdkPixbuf* picture = Images.Icon(icon.State.Icon, size > 0 ? size : DefaultSize);
    if (picture)
        gtk_status_icon_set_from_pixbuf(icon.Status, picture);
    else
        gtk_status_icon_set_from_icon_name(icon.Status, "image-missing");
}

TrayIcons::Icon* TrayIcons::Find(GtkStatusIcon* status) {
    for (auto& [key, icon] : Icons) {
        if (icon.Status == status)
            return &icon;
    }
    return nullptr;
}

int TrayIcons::OnButton(GtkStatusIcon* status, void* data, void* self) {
    auto* event = static_cast<GdkEventButton*>(data);
    auto* tray = static_cast<TrayIcons*>(self);
    Icon* icon = tray->Find(status);
    if (!icon)
        return FALSE;
    if (tray->Clicked)
        gdk_event_free(tray->Clicked);
    // A copy outlives the signal, since GTK's event is valid only during emission.
    tray->Clicked = gdk_event_copy(static_cast<GdkEvent*>(data));
    // The mouse messages the program's icon callback knows: left press, left double click, right release.
    UINT message = 0;
    // A left double click arrives as press, press, then GDK_2BUTTON_PRESS, so the program hears
    // WM_LBUTTONDOWN twice before WM_LBUTTONDBLCLK.
    if (event->button == GDK_BUTTON_PRIMARY && event->type == GDK_BUTTON_PRESS)
        message = WM_LBUTTONDOWN;
    else if (event->button == GDK_BUTTON_PRIMARY && event->type == GDK_2BUTTON_PRESS)
        message = WM_LBUTTONDBLCLK;
    else if (event->button == GDK_BUTTON_SECONDARY && event->type == GDK_BUTTON_RELEASE)
        message = WM_RBUTTONUP;
    if (message)
        (void)input::TrayMouse(message, icon->State.Id);
    // Every button event on a known icon is consumed, even one that maps to no message.
    return TRUE;
}

int TrayIcons::OnSize(GtkStatusIcon* status, int size, void* self) {
    auto* tray = static_cast<TrayIcons*>(self);
    if (Icon* icon = tray->Find(status))
        tray->ShowPicture(*icon, size);
    // TRUE tells GTK the picture was redrawn for the new size, so GTK does not scale it.
    return TRUE;
}

void TrayIcons::OnMenuKey(GtkStatusIcon* status, unsigned, unsigned, void* self) {
    // The menu key on a focused icon: what a right click does.
    if (Icon* icon = static_cast<TrayIcons*>(self)->Find(status))
        (void)input::TrayMouse(WM_RBUTTONUP, icon->State.Id);
}

} // namespace plat::gtk
