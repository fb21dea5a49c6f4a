#pragma once
// Reader of the service-menu file: Base64 text of an XML document whose own declaration gives its
// encoding. Values are handed out as GBK. Elements are found by a path of element names from the
// document element, "menulist/menu1/item2" (a trailing "/" is ignored); each read says whether the
// element and its attribute were found.
#include "platform/Expected.h"
#include "xml/XmlDocument.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class CUIXml {
public:
    plat::Status LoadFile(const std::filesystem::path& path);
    plat::Status LoadText(std::string_view base64);

    std::optional<std::string> ReadText(std::string_view path, std::string_view attribute);
    // The attribute read like atoi.
    std::optional<int> ReadInt(std::string_view path, std::string_view attribute);
    // True when the attribute reads as the integer 1.
    std::optional<bool> ReadFlag(std::string_view path, std::string_view attribute);

private:
    bool MoveTo(std::string_view path);

    CXmlDocument Document;
};
