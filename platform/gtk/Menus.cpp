/*
 * Builds GTK menus from lists of MenuItem. Each entry becomes a separator, a submenu item whose
 * submenu is filled by recursing through FillMenu, or a leaf item that carries its command and
 * owner handle as object data. Activating a leaf calls Chosen, which reads that data back and
 * reports input::MenuCommand. PopupMenu builds a throwaway menu, anchors it at a 1×1 rectangle on
 * the root window at the given screen point, and destroys it from an idle callback after it
 * closes.
 */
#include "platform/gtk/Menus.h"

#include "platform/Input.h"
#include "platform/gtk/Texts.h"

#include <gtk/gtk.h>

namespace plat::gtk {
namespace {

// Object-data keys a leaf item uses to carry what Chosen needs, so the "activate" handler is
// connected with no user data of its own.
constexpr const char* CommandKey = "quillon-command";
constexpr const char* OwnerKey = "quillon-owner";

// Gets everything from the item itself. The owner travels as its 32-bit handle value packed into
// the pointer slot, and is rebuilt here as an HWND.
void Chosen(GtkMenuItem* item, gpointer) {
    const auto command = static_cast<UINT>(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), CommandKey)));
    const HWND owner{
        static_cast<std::uint32_t>(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), OwnerKey)))};
    (void)input::MenuCommand(owner, command); // a window that went away takes no command
}

// Items with a non-empty Popup get a submenu and no command, so choosing them reports nothing.
// Item and FillMenu call each other for nested pop-ups, one level per call.
GtkWidget* Item(const MenuItem& source, HWND owner) {
    if (source.IsSeparator())
        return gtk_separator_menu_item_new();
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(Mnemonic(Shown(source.Text)).c_str());
    if (source.Default) {
        // The default item is drawn bold, as the notification area's menu shows it.
        GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
        // The label takes its own reference to the attribute list, so this one is dropped straight
        // after setting it.
        PangoAttrList* bold = pango_attr_list_new();
        pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
        gtk_label_set_attributes(GTK_LABEL(label), bold);
        pango_attr_list_unref(bold);
    }
    if (!source.Popup.empty()) {
        GtkWidget* submenu = gtk_menu_new();
        FillMenu(submenu, source.Popup, owner);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
    } else {
        g_object_set_data(G_OBJECT(item), CommandKey, GUINT_TO_POINTER(source.Command));
        g_object_set_data(G_OBJECT(item), OwnerKey, GUINT_TO_POINTER(owner.Value));
        g_signal_connect(item, "activate", G_CALLBACK(&Chosen), nullptr);
    }
    return item;
}

} // namespace

void FillMenu(GtkWidget* shell, const std::vector<MenuItem>& items, HWND owner) {
    for (const MenuItem& source : items) {
        GtkWidget* item = Item(source, owner);
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
        gtk_widget_show(item);
    }
}

void PopupMenu(const Menu& popup, HWND owner, Point at, GtkWidget* ownerWindow, const GdkEvent* trigger) {
    GtkWidget* menu = gtk_menu_new();
    FillMenu(menu, popup.Items, owner);
    if (ownerWindow)
        gtk_menu_attach_to_widget(GTK_MENU(menu), ownerWindow, nullptr);
    // A closed menu is destroyed after its choice has been reported ("activate" comes first).
    g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkWidget* self, gpointer) {
                         g_idle_add(
                             +[](gpointer widget) -> gboolean {
                                 gtk_widget_destroy(GTK_WIDGET(widget));
                                 return G_SOURCE_REMOVE;
                             },
                             self);
                     }),
                     nullptr);
    GdkWindow* root = gdk_get_default_root_window();
    // A 1×1 rectangle at the point, with north-west gravity on both rectangle and menu, puts the
    // menu's top-left corner at the point. For example, at (200, 150) the menu opens with its
    // corner at 200,150 on the root window.
    const GdkRectangle point{at.X, at.Y, 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(menu), root, &point, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                           trigger);
}

} // namespace plat::gtk
