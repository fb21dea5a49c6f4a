#pragma once
// The program's XML document with a cursor, over pugixml.
//
// Bytes are kept as they stand (GBK) whatever the document's declaration says; the five predefined
// entities and character references are resolved on reading and the five entities are written again
// on saving. Saved documents put every element on a line of its own, lines ending in CR LF.
//
// The cursor has three levels: the parent, the current element (a child of the parent) and the
// current child (a child of the current element). A fresh or newly parsed document has the document
// itself as parent and neither a current element nor a current child, so the first FindElement finds
// the top-level element. Searches only look after the current position and do not move on failure.
#include "platform/Expected.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

class CXmlDocument {
public:
    CXmlDocument();
    ~CXmlDocument();
    CXmlDocument(CXmlDocument&&) noexcept;
    CXmlDocument& operator=(CXmlDocument&&) noexcept;

    // Replace the content with a parsed document; on failure the document stays as it was. A document
    // needs exactly one top-level element.
    plat::Status Parse(std::string_view bytes);
    plat::Status LoadFile(const std::filesystem::path& path);

    // The document as bytes, and saved to a file that is replaced atomically.
    std::string ToBytes() const;
    plat::Status SaveFile(const std::filesystem::path& path) const;

    // Puts the declaration <?xml version="1.0" encoding="..."?> at the start, replacing any other.
    void SetDeclaration(std::string_view encoding);

    // Back to the top level, before the top-level element.
    void ResetPos();

    // The next element under the parent after the current element; an empty name matches any.
    bool FindElement(std::string_view name = {});
    // The next child of the current element after the current child; an empty name matches any.
    bool FindChild(std::string_view name = {});
    // The current child becomes the current element.
    bool Enter();
    // The parent becomes the current element and the element left becomes the current child.
    bool Leave();

    std::string TagName() const;
    std::string ChildTagName() const;
    // Character data directly inside the element (text and CDATA), in document order.
    std::string Text() const;
    std::string ChildText() const;
    // Not found: no element there, or no such attribute.
    std::optional<std::string> Attribute(std::string_view name) const;
    std::optional<std::string> ChildAttribute(std::string_view name) const;

    bool SetAttribute(std::string_view name, std::string_view value);
    bool SetChildAttribute(std::string_view name, std::string_view value);

    // A new element under the parent after the current element, which it becomes. A document takes
    // only one top-level element.
    bool AddElement(std::string_view name, std::string_view text = {});
    // A new child of the current element after the current child, which it becomes.
    bool AddChild(std::string_view name, std::string_view text = {});

private:
    std::unique_ptr<pugi::xml_document> Document; // held by pointer so that the nodes stay valid on moves
    pugi::xml_node Parent;
    pugi::xml_node Element;
    pugi::xml_node Child;
};
