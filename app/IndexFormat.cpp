/*
 * Turns index figures into status-bar text. Values get two decimals by rounding their six-decimal
 * printf form half away from zero, and turnover is scaled to 亿 or 万 units. A pane joins the name
 * and figures and takes its colour from the change as printed.
 */
#include "app/IndexFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

std::string SixDecimals(double v) {
    // The first call only measures the length; the extra byte holds snprintf's terminator and is
    // trimmed afterwards.
    const int length = std::snprintf(nullptr, 0, "%f", v);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%f", v);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

constexpr std::string_view Gap = "    ";

} // namespace

std::string FormatFixed2(double v) {
    if (!std::isfinite(v))
        return "--";
    std::string s = SixDecimals(v);
    std::size_t dot = s.find('.');
    if (dot == std::string::npos || s.size() - dot - 1 < 3)
        return s;
    // Only the third decimal decides: 1.235 prints as 1.235000, becomes 1.245, and is cut to 1.24.
    if (s[dot + 3] >= '5') {
        // Half away from zero: a hundredth further from zero, then cut.
        double w = std::strtod(s.c_str(), nullptr);
        // Negative values step away from zero too: -2.345 becomes -2.355 and is cut to -2.35.
        w = w < 0.00001 ? w - 0.01 : w + 0.01;
        s = SixDecimals(w);
        dot = s.find('.');
    }
    return s.substr(0, dot + 3);
}

std::string FormatAmount(float v) {
    // For example, 250,000,000 gives 2.50亿 and 35,000 gives 3.50万.
    const float hundredMillions = v / 100000000.0f;
    if (hundredMillions >= 1)
        return FormatFixed2(hundredMillions) + "亿";
    const float tenThousands = v / 10000.0f;
    if (tenThousands >= 1)
        return FormatFixed2(tenThousands) + "万";
    return FormatFixed2(v);
}

IndexPaneContent FormatIndexPane(std::string_view name, float latest, float previousClose, float amount) {
    const double last = latest;
    const double previous = previousClose;
    const double diff = last - previous;
    // A previous close of 0 yields an infinity or NaN here, which is shown as --.
    const double percent = diff / previous * 100;
    const std::string change = FormatFixed2(diff);

    std::string text(name);
    text += FormatFixed2(last);
    text += Gap;
    text += change;
    text += Gap;
    text += std::isfinite(percent) ? FormatFixed2(percent) + "%" : std::string("--");
    text += Gap;
    text += FormatAmount(amount);

    // The colour follows the change as the user reads it: -0.004 shows as -0.00 and is not a fall.
    const double shown = std::strtod(change.c_str(), nullptr);
    const plat::Colour colour = shown > 0 ? IndexUpColour : shown < 0 ? IndexDownColour : IndexFlatColour;
    return {std::move(text), colour};
}
