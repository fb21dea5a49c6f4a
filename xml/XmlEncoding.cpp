/*
 * Decides from the first bytes how a document is encoded and returns its bytes in GBK. A UTF-8
 * byte order mark wins and is stripped. Otherwise DeclaredEncoding reads the encoding
 * pseudo-attribute from a leading declaration, and its name, compared without regard to case,
 * chooses between conversion from UTF-8, keeping the bytes, or an error.
 */
#include "xml/XmlEncoding.h"

#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The encoding named by the declaration, or empty when there is no declaration or it names none.
std::string_view DeclaredEncoding(std::string_view bytes) {
    // The declaration is recognised only at byte zero and needs white space after "<?xml". The
    // search stops at the first "?>", so an encoding in later markup is not read. Example: <?xml
    // version="1.0" encoding = 'GBK'?> gives GBK.
    if (bytes.size() < 6 || bytes.substr(0, 5) != "<?xml" || !IsSpace(bytes[5]))
        return {};
    std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    std::string_view rest = declaration.substr(at + 8);
    auto skipSpace = [&] {
        while (!rest.empty() && IsSpace(rest.front()))
            rest.remove_prefix(1);
    };
    skipSpace();
    if (rest.empty() || rest.front() != '=')
        return {};
    rest.remove_prefix(1);
    skipSpace();
    if (rest.empty() || (rest.front() != '"' && rest.front() != '\''))
        return {};
    const char quote = rest.front();
    rest.remove_prefix(1);
    return rest.substr(0, rest.find(quote));
}

} // namespace

plat::Expected<std::string> DocumentBytesAsGbk(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return plat::Error{"UTF-16 documents are not supported"};
    bool utf8 = true;
    if (bytes.starts_with(Utf8Bom)) {
        bytes.remove_prefix(Utf8Bom.size());
    } else if (std::string_view encoding = DeclaredEncoding(bytes); !encoding.empty()) {
        constexpr std::array<std::string_view, 6> kept{"gbk",   "gb2312",   "gb18030",
                                                       "cp936", "us-ascii", "ascii"};
        utf8 = SameIgnoringCase(encoding, "utf-8") || SameIgnoringCase(encoding, "utf8");
        const bool known = std::any_of(kept.begin(), kept.end(), [&](std::string_view name) {
            return SameIgnoringCase(encoding, name);
        });
        if (!utf8 && !known)
            return plat::Error{"unsupported encoding \"" + std::string(encoding) + "\""};
    }
    // Names on the kept list return the bytes unchanged, and ASCII can be kept because every ASCII
    // byte means the same in GBK.
    if (!utf8)
        return std::string(bytes);
    auto gbk = plat::Utf8ToGbk(bytes);
    if (!gbk)
        return plat::Error{"the UTF-8 document does not convert to GBK: " + gbk.GetError().Message};
    return std::move(*gbk);
}
