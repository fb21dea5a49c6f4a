/*
 * Keeps a pugixml document behind a three-node cursor (Parent, Element, Child) and turns it to and
 * from bytes. Parse loads into a fresh document, rejects anything but a single top-level element,
 * and resolves entities in attribute values and text itself before swapping the new document in
 * and resetting the cursor. WriteXml does the reverse on saving. The file-local helpers that do
 * the navigation and editing take the cursor nodes and treat an empty node as not found, so a
 * cursor that points nowhere makes them report failure.
 */
#include "xml/XmlDocument.h"

#include "platform/system/AtomicFile.h"
#include "xml/XmlEntities.h"
#include "xml/XmlWriter.h"

namespace {

// Entities are resolved by us afterwards, so that a character reference becomes GBK bytes like the
// rest of the text; pugixml keeps every other byte as it stands when told the input is UTF-8.
// A fragment parse keeps stray top-level text, which a well-formed document must not have.
constexpr unsigned ParseOptions = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_declaration |
                                  pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype |
                                  pugi::parse_fragment;

void ResolveAttributes(pugi::xml_node node) {
    for (pugi::xml_attribute attribute : node.attributes())
        attribute.set_value(ResolveEntities(attribute.value()).c_str());
}

// Recurses through elements only, leaving the bytes of CDATA, comments, processing instructions
// and the doctype untouched. Declaration attributes are resolved too, so an escaped encoding name
// reads like any other value.
void ResolveTree(pugi::xml_node node) {
    for (pugi::xml_node child : node.children()) {
        switch (child.type()) {
        case pugi::node_element:
            ResolveAttributes(child);
            ResolveTree(child);
            break;
        case pugi::node_declaration:
            ResolveAttributes(child);
            break;
        case pugi::node_pcdata:
            child.set_value(ResolveEntities(child.value()).c_str());
            break;
        default:
            break;
        }
    }
}

// Comments, the declaration and similar nodes that parse_fragment lets through may stand beside
// the single element, but any text or CDATA at this level is refused.
plat::Status CheckTopLevel(const pugi::xml_document& document) {
    int elements = 0;
    for (const pugi::xml_node& node : document.children()) {
        if (node.type() == pugi::node_element)
            ++elements;
        else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            return plat::Error{"text outside the document element"};
    }
    if (elements == 0)
        return plat::Error{"no document element"};
    if (elements > 1)
        return plat::Error{"more than one document element"};
    return plat::Ok{};
}

// Only direct children count, so for <a>x<b>y</b>z</a> the result is "xz".
std::string CharacterData(const pugi::xml_node& element) {
    std::string text;
    for (const pugi::xml_node& child : element.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    return text;
}

std::optional<std::string> AttributeOf(const pugi::xml_node& element, std::string_view name) {
    if (!element)
        return std::nullopt;
    pugi::xml_attribute attribute = element.attribute(std::string(name).c_str());
    if (!attribute)
        return std::nullopt;
    return std::string(attribute.value());
}

// An existing attribute is overwritten in place and keeps its position, and a new one is appended
// last. False when there is no element, when pugixml returns an empty attribute, or when setting
// the value fails.
bool SetAttributeOf(pugi::xml_node element, std::string_view name, std::string_view value) {
    if (!element)
        return false;
    const std::string key(name);
    pugi::xml_attribute attribute = element.attribute(key.c_str());
    if (!attribute)
        attribute = element.append_attribute(key.c_str());
    return attribute && attribute.set_value(std::string(value).c_str());
}

// The next element child of parent after `after` (from the first when after is empty) named name.
pugi::xml_node NextElement(const pugi::xml_node& parent, const pugi::xml_node& after, std::string_view name) {
    // Starting from the sibling after `after` resumes past the current position, which lets
    // repeated FindElement or FindChild calls step through same-named siblings.
    pugi::xml_node node = after ? after.next_sibling() : parent.first_child();
    for (; node; node = node.next_sibling())
        if (node.type() == pugi::node_element && (name.empty() || name == node.name()))
            return node;
    return {};
}

pugi::xml_node InsertElement(pugi::xml_node parent, const pugi::xml_node& after, std::string_view name,
                             std::string_view text) {
    const std::string key(name);
    // With no current node the new one goes last, and otherwise right after it, so a run of Add
    // calls builds siblings in call order.
    pugi::xml_node node =
        after ? parent.insert_child_after(key.c_str(), after) : parent.append_child(key.c_str());
    if (node && !text.empty())
        node.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
    return node;
}

} // namespace

CXmlDocument::CXmlDocument() : Document(std::make_unique<pugi::xml_document>()) {
    ResetPos();
}

CXmlDocument::~CXmlDocument() = default;
CXmlDocument::CXmlDocument(CXmlDocument&&) noexcept = default;
CXmlDocument& CXmlDocument::operator=(CXmlDocument&&) noexcept = default;

plat::Status CXmlDocument::Parse(std::string_view bytes) {
    auto parsed = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result result =
        parsed->load_buffer(bytes.data(), bytes.size(), ParseOptions, pugi::encoding_utf8);
    if (!result)
        return plat::Error{std::string(result.description()) + " at byte " + std::to_string(result.offset)};
    if (auto shape = CheckTopLevel(*parsed); !shape)
        return shape;
    // The swap comes only after the shape check, so a failure leaves Document and the cursor
    // untouched. ResetPos must follow it because the old cursor nodes belong to the document just
    // destroyed.
    ResolveTree(*parsed);
    Document = std::move(parsed);
    ResetPos();
    return plat::Ok{};
}

plat::Status CXmlDocument::LoadFile(const std::filesystem::path& path) {
    auto bytes = plat::ReadWholeFile(path);
    if (!bytes)
        return bytes.GetError();
    // Parse already leaves the document unchanged on failure, so here the error only gains the
    // path as a prefix.
    auto parsed = Parse(*bytes);
    if (!parsed)
        return plat::Error{path.string() + ": " + parsed.GetError().Message};
    return plat::Ok{};
}

std::string CXmlDocument::ToBytes() const {
    return WriteXml(*Document);
}

plat::Status CXmlDocument::SaveFile(const std::filesystem::path& path) const {
    return plat::WriteFileAtomically(path, ToBytes());
}

void CXmlDocument::SetDeclaration(std::string_view encoding) {
    // Every top-level declaration is removed before one is prepended, so repeated calls leave
    // exactly one.
    while (pugi::xml_node old = Document->find_child(
               [](const pugi::xml_node& node) { return node.type() == pugi::node_declaration; }))
        Document->remove_child(old);
    pugi::xml_node declaration = Document->prepend_child(pugi::node_declaration);
    declaration.set_name("xml");
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value(std::string(encoding).c_str());
}

void CXmlDocument::ResetPos() {
    // The document node itself becomes the parent, so Leave fails here and FindElement searches
    // the top level from its first node.
    Parent = *Document;
    Element = {};
    Child = {};
}

bool CXmlDocument::FindElement(std::string_view name) {
    pugi::xml_node found = NextElement(Parent, Element, name);
    if (!found)
        return false;
    Element = found;
    Child = {};
    return true;
}

bool CXmlDocument::FindChild(std::string_view name) {
    if (!Element)
        return false;
    pugi::xml_node found = NextElement(Element, Child, name);
    if (!found)
        return false;
    Child = found;
    return true;
}

bool CXmlDocument::Enter() {
    if (!Child)
        return false;
    Parent = Element;
    Element = Child;
    Child = {};
    return true;
}

bool CXmlDocument::Leave() {
    // At the top level Parent is the document node, not an element, so there is nothing to leave.
    // Example: ResetPos, FindElement("a"), FindChild("b"), Enter, then Leave puts Element back on
    // a and Child on b.
    if (Parent.type() != pugi::node_element)
        return false;
    Child = Element;
    Element = Parent;
    Parent = Parent.parent();
    return true;
}

std::string CXmlDocument::TagName() const {
    return Element.name();
}

std::string CXmlDocument::ChildTagName() const {
    return Child.name();
}

std::string CXmlDocument::Text() const {
    return CharacterData(Element);
}

std::string CXmlDocument::ChildText() const {
    return CharacterData(Child);
}

std::optional<std::string> CXmlDocument::Attribute(std::string_view name) const {
    return AttributeOf(Element, name);
}

std::optional<std::string> CXmlDocument::ChildAttribute(std::string_view name) const {
    return AttributeOf(Child, name);
}

bool CXmlDocument::SetAttribute(std::string_view name, std::string_view value) {
    return SetAttributeOf(Element, name, value);
}

bool CXmlDocument::SetChildAttribute(std::string_view name, std::string_view value) {
    return SetAttributeOf(Child, name, value);
}

bool CXmlDocument::AddElement(std::string_view name, std::string_view text) {
    // This is blocked only when the parent is the document node and it already has an element;
    // under an element there is no such limit. The new element becomes current and the child
    // position is cleared.
    if (Parent.type() == pugi::node_document && Document->document_element())
        return false;
    pugi::xml_node node = InsertElement(Parent, Element, name, text);
    if (!node)
        return false;
    Element = node;
    Child = {};
    return true;
}

bool CXmlDocument::AddChild(std::string_view name, std::string_view text) {
    if (!Element)
        return false;
    pugi::xml_node node = InsertElement(Element, Child, name, text);
    if (!node)
        return false;
    Child = node;
    return true;
}
