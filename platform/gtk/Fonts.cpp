#include "platform/gtk/Fonts.h"

#include <array>
#include <pango/pangocairo.h>

namespace plat::gtk {

std::string FontFamily(std::string_view utf8Name) {
    // Dialog fonts of Windows and the CJK system fonts have no Linux namesakes; the desktop's sans
    // family, with its CJK fallback, draws them.
    // u8 literals: the names stay UTF-8 whatever the execution character set.
    static constexpr std::array<std::u8string_view, 14> Sans = {u8"MS Shell Dlg",    u8"MS Shell Dlg 2",
                                                                u8"MS Sans Serif",   u8"Microsoft Sans Serif",
                                                                u8"Tahoma",          u8"Arial",
                                                                u8"System",          u8"宋体",
                                                                u8"新宋体",          u8"SimSun",
                                                                u8"NSimSun",         u8"微软雅黑",
                                                                u8"Microsoft YaHei", u8"黑体"};
    for (std::u8string_view name : Sans) {
        if (std::string_view(reinterpret_cast<const char*>(name.data()), name.size()) == utf8Name)
            return "Sans";
    }
    return utf8Name.empty() ? "Sans" : std::string(utf8Name);
}

int PixelSize(int points) {
    return (points * 96 + 36) / 72;
}

Point MeasureBaseUnits(const std::string& family, int pixelSize) {
    // A font map of the caller's own: Pango objects are used by one thread at a time, and sizes are
    // absolute pixels, so no screen is needed.
    PangoFontMap* fonts = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(fonts);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family.c_str());
    pango_font_description_set_absolute_size(font, pixelSize * PANGO_SCALE);

    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);

    PangoFontMetrics* metrics = pango_context_get_metrics(context, font, nullptr);
    const int fontHeight =
        PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    g_object_unref(layout);
    pango_font_description_free(font);
    g_object_unref(context);
    g_object_unref(fonts);
    return Point{(width / 26 + 1) / 2, fontHeight > 0 ? fontHeight : height};
}

} // namespace plat::gtk
