/*
 * Converts texts between the model's GBK and GTK's UTF-8, rewrites Windows labels into GTK's
 * mnemonic form, and formats colours as style-sheet values.
 */
#include "platform/gtk/Texts.h"

#include "platform/Text.h"

#include <cstdio>

namespace plat::gtk {

std::string Shown(std::string_view gbk) {
    return GbkToUtf8Lossy(gbk);
}

std::optional<std::string> Typed(std::string_view utf8) {
    auto gbk = Utf8ToGbk(utf8);
    if (!gbk)
        return std::nullopt;
    return std::move(*gbk);
}

std::string Mnemonic(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '&') {
            if (i + 1 < utf8.size() && utf8[i + 1] == '&') {
                out += '&';
                ++i;
            } else if (i + 1 < utf8.size()) {
                out += '_';
            }
        } else if (c == '_') {
            out += "__";
        } else if (c == '\t') {
            out += "    ";
        } else {
            out += c;
        }
    }
    return out;
}

std::string CssColour(Colour colour) {
    // Eight bytes hold the '#', six hex digits and the terminating zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.R, colour.G, colour.B);
    return text;
}

} // namespace plat::gtk
