#pragma once
// Serialises a document the way the program's files are written: each element on a line of its own,
// indented by tabs, lines ending in CR LF; character data escaped with the five predefined entities.
// An element that holds character data keeps its content on its line, so no whitespace is added to
// its text.
#include <pugixml.hpp>
#include <string>

std::string WriteXml(const pugi::xml_document& document);
