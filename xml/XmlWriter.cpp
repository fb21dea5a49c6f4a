/*
 * Serialises a pugixml document by walking its top-level nodes and recursing through WriteNode,
 * which carries the indentation depth and whether the node lies inside character content. Once an
 * element holds any text or CDATA, it and all its descendants are written without tabs or line
 * ends, so the character data is written back with nothing added between the nodes.
 */
#include "xml/XmlWriter.h"

#include "xml/XmlEntities.h"

#include <string_view>

namespace {

constexpr std::string_view LineEnd = "\r\n";

bool IsCharacterData(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

bool HoldsCharacterData(const pugi::xml_node& element) {
    for (const pugi::xml_node& child : element.children())
        if (IsCharacterData(child))
            return true;
    return false;
}

void WriteAttributes(const pugi::xml_node& node, std::string& out) {
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        out += ' ';
        out += attribute.name();
        out += "=\"";
        out += EscapeAttribute(attribute.value());
        out += '"';
    }
}

void WriteCdata(std::string_view text, std::string& out) {
    // "]]>" cannot stand inside a section: end the section between "]]" and ">".
    out += "<![CDATA[";
    // Example: "a]]>b" gives <![CDATA[a]]]]><![CDATA[>b]]>. The loop copies up to and including
    // "]]", closes and reopens the section, then continues from ">".
    for (std::size_t end; (end = text.find("]]>")) != std::string_view::npos; text.remove_prefix(end + 2)) {
        out += text.substr(0, end + 2);
        out += "]]><![CDATA[";
    }
    out += text;
    out += "]]>";
}

// inLine: the node is part of an element's character content, so nothing may be added around it.
void WriteNode(const pugi::xml_node& node, int depth, bool inLine, std::string& out) {
    if (!inLine)
        out.append(static_cast<std::size_t>(depth), '\t');
    switch (node.type()) {
    case pugi::node_element: {
        out += '<';
        out += node.name();
        WriteAttributes(node, out);
        // An element with no children of any kind, such as one added by AddElement without text,
        // is written as a self-closing tag.
        if (!node.first_child()) {
            out += "/>";
            break;
        }
        out += '>';
        // Because inLine is part of this value, once it is true it passes to every deeper level.
        const bool childrenInLine = inLine || HoldsCharacterData(node);
        if (!childrenInLine)
            out += LineEnd;
        for (const pugi::xml_node& child : node.children())
            WriteNode(child, depth + 1, childrenInLine, out);
        if (!childrenInLine)
            out.append(static_cast<std::size_t>(depth), '\t');
        out += "</";
        out += node.name();
        out += '>';
        break;
    }
    case pugi::node_pcdata:
        out += EscapeText(node.value());
        break;
    case pugi::node_cdata:
        WriteCdata(node.value(), out);
        break;
    case pugi::node_comment:
        out += "<!--";
        out += node.value();
        out += "-->";
        break;
    case pugi::node_pi:
        out += "<?";
        out += node.name();
        if (*node.value()) {
            out += ' ';
            out += node.value();
        }
        out += "?>";
        break;
    case pugi::node_declaration:
        out += "<?";
        out += node.name();
        WriteAttributes(node, out);
        out += "?>";
        break;
    case pugi::node_doctype:
        out += "<!DOCTYPE ";
        out += node.value();
        out += '>';
        break;
    case pugi::node_null:
    case pugi::node_document:
        break;
    }
    // Tabs and the line end are added only together, so an in-line node gets neither.
    if (!inLine)
        out += LineEnd;
}

} // namespace

std::string WriteXml(const pugi::xml_document& document) {
    std::string out;
    for (const pugi::xml_node& node : document.children())
        WriteNode(node, 0, false, out);
    return out;
}
