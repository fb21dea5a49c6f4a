#pragma once
// The look of the program's windows under GTK's theme: each window's texts in its template's font,
// and controls as compact as the system's, so that they fit the rectangles their templates give them.
// GTK thread only.
#include <map>
#include <string>
#include <string_view>
#include <utility>

typedef struct _GtkCssProvider GtkCssProvider;
typedef struct _GtkWidget GtkWidget;

namespace plat::gtk {

class Styles {
public:
    // Installs the style sheet for the default screen: texts at the program's 9-point dialog font.
    Styles();
    ~Styles();
    Styles(const Styles&) = delete;
    Styles& operator=(const Styles&) = delete;

    // Draws the texts of a client area and everything in it in a template font (UTF-8 name,
    // points), the font its dialog units were measured with. A window nested in another keeps its own.
    void UseFont(GtkWidget* clientArea, std::string_view utf8Name, int points);

private:
    void Load();

    GtkCssProvider* Provider;
    std::map<std::pair<std::string, int>, std::string> Classes; // (family, pixels) -> style class
    std::string FontRules;
};

} // namespace plat::gtk
