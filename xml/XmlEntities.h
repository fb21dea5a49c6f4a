#pragma once
// Character data of XML documents whose bytes are GBK. Markup characters are all below 0x40, and so
// never a GBK trail byte: escaping and resolving work byte by byte.
#include <string>
#include <string_view>

// Resolves the five predefined entities and character references; a character reference becomes
// its GBK bytes. References that are unknown or have no GBK form stay as written.
std::string ResolveEntities(std::string_view raw);

// Escapes "&", "<", ">", the quotation mark and the apostrophe, and writes a carriage return as a
// character reference so that it survives the reader's line-end handling.
std::string EscapeText(std::string_view text);

// EscapeText, and tabs and line feeds as references too, so that attribute normalisation keeps them.
std::string EscapeAttribute(std::string_view value);
