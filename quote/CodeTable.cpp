/*
 * Holds the process's single code table, created on first use by GetCodeTable; Update only traces
 * the market and record count and always returns false.
 */
#include "quote/CodeTable.h"

#include "platform/Trace.h"

#include <string>

namespace quote {

bool CCodeTable::Update(std::string_view market, const std::vector<CodeRecord>& records) {
    plat::Trace("CCodeTable::Update " + std::string(market) + " " + std::to_string(records.size()) +
                " records: Database not open");
    return false;
}

CCodeTable& GetCodeTable() {
    static CCodeTable table;
    return table;
}

} // namespace quote
