#pragma once
// Window titles for every reader: GDK writes WM_NAME in the locale's encoding, which the program's C
// locale lacks for these titles; the UTF-8 form serves the tools and window managers that read WM_NAME
// rather than _NET_WM_NAME.
typedef struct _GtkWidget GtkWidget;

namespace plat::gtk {

// Writes the window's title as WM_NAME now (when realized) and whenever it is realized again.
void ExportTitle(GtkWidget* window);

} // namespace plat::gtk
