#include "quote/NodeNames.h"

#include <array>
#include <string>
#include <utility>

namespace quote {
namespace {

bool IsGbkLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// ASCII letters to upper case; a GBK lead byte and the byte after it are one character and stay
// as they are (the trail byte may look like a lower-case letter).
std::string ToUpperGbk(std::string_view text) {
    std::string upper(text);
    for (std::size_t i = 0; i < upper.size(); ++i) {
        const auto c = static_cast<unsigned char>(upper[i]);
        if (IsGbkLeadByte(c))
            ++i;
        else if (c >= 'a' && c <= 'z')
            upper[i] = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

} // namespace

NodeKind NodeKindOf(std::string_view nodeName) {
    static constexpr std::array<std::pair<std::string_view, NodeKind>, 5> Endings{{
        {".COD", NodeKind::CodeList},
        {".RPT", NodeKind::Report},
        {".SRPT", NodeKind::QuoteStream},
        {".MSG", NodeKind::Message},
        {"CONFIG.XML", NodeKind::Config},
    }};
    const std::string upper = ToUpperGbk(nodeName);
    for (const auto& [ending, kind] : Endings)
        if (upper.ends_with(ending))
            return kind;
    return NodeKind::None;
}

std::string_view MarketOf(std::string_view nodeName) {
    if (nodeName.find("\\SH\\") != std::string_view::npos)
        return "SH";
    if (nodeName.find("\\SZ\\") != std::string_view::npos)
        return "SZ";
    return {};
}

} // namespace quote
