#pragma once
// The look of the program's windows under GTK's theme: the dialog font, and controls as compact as
// the system's, so that they fit the rectangles their templates give them.
namespace plat::gtk {

// Installs the style sheet for the default screen (GTK thread, once).
void InstallStyles();

} // namespace plat::gtk
