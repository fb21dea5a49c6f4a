/*
 * Resolves entity and character references when reading and escapes markup characters when
 * writing, both byte by byte on GBK text. ResolveEntities finds each "&", looks a short way ahead
 * for ";" and hands the name to Resolve, which tries the five predefined entities before
 * CharacterReference. A character reference becomes a code point, then UTF-8, then GBK. EscapeText
 * and EscapeAttribute share one escaper that differs only in line feeds and tabs.
 */
#include "xml/XmlEntities.h"

#include "platform/Text.h"

#include <array>
#include <optional>
#include <utility>

namespace {

constexpr std::array<std::pair<std::string_view, char>, 5> Predefined{{
    {"lt", '<'},
    {"gt", '>'},
    {"amp", '&'},
    {"quot", '"'},
    {"apos", '\''},
}};

// Encodes a code point as 1 to 4 UTF-8 bytes chosen by range. Its only caller passes code points
// already checked to be at most 0x10FFFF and not surrogates.
std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// "#65" or "#x41" (without "&" and ";") as GBK bytes.
std::optional<std::string> CharacterReference(std::string_view name) {
    if (name.size() < 2 || name[0] != '#')
        return std::nullopt;
    const bool hex = name[1] == 'x';
    std::string_view digits = name.substr(hex ? 2 : 1);
    // At most eight digits, so the value cannot overflow char32_t: eight hex digits reach
    // 0xFFFFFFFF and eight decimal ones 99999999. An upper-case "X" is not taken as hex, and the
    // reference then fails on its first digit.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    char32_t code = 0;
    for (char d : digits) {
        int v;
        if (d >= '0' && d <= '9')
            v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
            v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            v = d - 'A' + 10;
        else
            return std::nullopt;
        code = code * (hex ? 16 : 10) + static_cast<char32_t>(v);
    }
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    // ASCII needs no conversion, so "#65" returns "A" here.
    if (code < 0x80)
        return std::string(1, static_cast<char>(code));
    // A code point that GBK cannot hold leaves the reference unresolved, so it is kept as written.
    auto gbk = plat::Utf8ToGbk(Utf8Of(code));
    if (!gbk)
        return std::nullopt;
    return std::move(*gbk);
}

std::optional<std::string> Resolve(std::string_view name) {
    for (auto [entity, c] : Predefined)
        if (name == entity)
            return std::string(1, c);
    return CharacterReference(name);
}

std::string Escape(std::string_view text, bool attribute) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\n':
            out += attribute ? "&#10;" : "\n";
            break;
        case '\t':
            out += attribute ? "&#9;" : "\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string ResolveEntities(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        std::size_t amp = raw.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(raw.substr(i));
            break;
        }
        out.append(raw.substr(i, amp - i));
        // The longest reference is "#x10FFFF"; looking further would make a stray "&" costly.
        std::size_t semi = raw.substr(amp + 1, 9).find(';');
        std::optional<std::string> value;
        if (semi != std::string_view::npos)
            value = Resolve(raw.substr(amp + 1, semi));
        if (value) {
            out += *value;
            i = amp + 1 + semi + 1;
        } else {
            // An unresolved "&" is copied and scanning restarts just after it, so "&&lt;" still
            // yields "&<".
            out += '&';
            i = amp + 1;
        }
    }
    return out;
}

std::string EscapeText(std::string_view text) {
    return Escape(text, false);
}

std::string EscapeAttribute(std::string_view value) {
    return Escape(value, true);
}
