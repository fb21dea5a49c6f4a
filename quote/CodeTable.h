#pragma once
// CCodeTable: the table of stock codes per market, filled from ".COD" nodes. No database is opened
// yet, so every update fails.
#include "quote/NodeRecords.h"

#include <string_view>
#include <vector>

namespace quote {

class CCodeTable {
public:
    // Replaces the market's ("SH" or "SZ") rows by the records; false when they were not stored.
    bool Update(std::string_view market, const std::vector<CodeRecord>& records);
};

// The process's code table, created on first use.
CCodeTable& GetCodeTable();

} // namespace quote
