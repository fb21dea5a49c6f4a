#pragma once
// What a node's name says about it: the kind of file (by the ending of the name) and the market.
#include <string_view>

namespace quote {

// The NodeData kind.
enum class NodeKind : int {
    None = 0,
    CodeList = 1,    // ".COD"
    Report = 2,      // ".RPT"
    QuoteStream = 3, // ".SRPT"
    Message = 4,     // ".MSG"
    Config = 5,      // "CONFIG.XML"
};

// The endings are compared after an upper-case conversion that leaves GBK double-byte characters
// unchanged, in the order of the enumeration; the first that matches decides.
NodeKind NodeKindOf(std::string_view nodeName);

// "SH" when the name contains "\SH\", otherwise "SZ" when it contains "\SZ\", otherwise empty.
// Case-sensitive, on the name as received.
std::string_view MarketOf(std::string_view nodeName);

} // namespace quote
