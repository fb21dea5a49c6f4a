/*
 * Trims ASCII white space, and traces an error with its UTF-8 message turned into GBK, or "?" when
 * that conversion fails.
 */
#include "app/ShellText.h"

#include "platform/Text.h"
#include "platform/Trace.h"

std::string TrimWhiteSpace(std::string_view text) {
    constexpr std::string_view space = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    // For "  ab \n", first is 2 and the last non-space is 3, giving length 2 and "ab".
    return std::string(text.substr(first, text.find_last_not_of(space) - first + 1));
}

void TraceError(std::string_view gbkPrefix, const plat::Error& error) {
    auto message = plat::Utf8ToGbk(error.Message);
    plat::Trace(std::string(gbkPrefix) + (message ? *message : std::string("?")));
}
