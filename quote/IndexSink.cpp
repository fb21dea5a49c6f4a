/*
 * Stores and reads the two index slots under one mutex; readers get copies taken while locked, and
 * a market other than "SH" or "SZ" changes nothing.
 */
#include "quote/IndexSink.h"

namespace quote {

void IIndexSink::StoreIndexRecord(std::string_view market, const IndexRecord& record) {
    std::lock_guard lock(SlotsMutex);
    if (market == "SH")
        ShSlot = record;
    else if (market == "SZ")
        SzSlot = record;
}

IndexRecord IIndexSink::ShIndexRecord() const {
    std::lock_guard lock(SlotsMutex);
    return ShSlot;
}

IndexRecord IIndexSink::SzIndexRecord() const {
    std::lock_guard lock(SlotsMutex);
    return SzSlot;
}

} // namespace quote
