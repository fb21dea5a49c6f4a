/*
 * Loads the service-menu file by Base64 decoding, converting the document bytes to GBK and parsing
 * them into the held CXmlDocument. Reads then walk that document's cursor along a slash-separated
 * path, and MoveTo resets the cursor each time, so reads can come in any order after a successful
 * load.
 */
#include "xml/UIXml.h"

#include "platform/system/AtomicFile.h"
#include "xml/Atoi.h"
#include "xml/Base64Decode.h"
#include "xml/XmlEncoding.h"

plat::Status CUIXml::LoadFile(const std::filesystem::path& path) {
    auto text = plat::ReadWholeFile(path);
    if (!text)
        return text.GetError();
    return LoadText(*text);
}

plat::Status CUIXml::LoadText(std::string_view base64) {
    auto bytes = DecodeBase64(base64);
    if (!bytes)
        return bytes.GetError();
    auto gbk = DocumentBytesAsGbk(*bytes);
    if (!gbk)
        return gbk.GetError();
    return Document.Parse(*gbk);
}

// The first name is matched against top-level elements with FindElement, and each later name is
// found with FindChild and made current by Enter, so on success the last named element is the
// current element. An empty name, from "//" or a leading "/", fails.
bool CUIXml::MoveTo(std::string_view path) {
    if (path.ends_with('/'))
        path.remove_suffix(1);
    Document.ResetPos();
    bool top = true;
    for (;;) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (name.empty())
            return false;
        if (top) {
            if (!Document.FindElement(name))
                return false;
            top = false;
        } else if (!Document.FindChild(name) || !Document.Enter()) {
            return false;
        }
        if (slash == std::string_view::npos)
            return true;
        path.remove_prefix(slash + 1);
    }
}

std::optional<std::string> CUIXml::ReadText(std::string_view path, std::string_view attribute) {
    if (!MoveTo(path))
        return std::nullopt;
    return Document.Attribute(attribute);
}

std::optional<int> CUIXml::ReadInt(std::string_view path, std::string_view attribute) {
    auto text = ReadText(path, attribute);
    if (!text)
        return std::nullopt;
    return AtoI(*text);
}

std::optional<bool> CUIXml::ReadFlag(std::string_view path, std::string_view attribute) {
    auto value = ReadInt(path, attribute);
    if (!value)
        return std::nullopt;
    return *value == 1;
}
