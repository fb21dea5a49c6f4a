#pragma once
// The main window as the report handler sees it: two slots holding the latest index record of each
// market, and the window that is told (WMU_SH_INDEX, WMU_SZ_INDEX) when a slot has a new record.
//
// Threads: the connection's thread stores a record and posts the message afterwards; the main
// window reads the slot on its own thread when the message arrives. The slots are copied under a
// lock, so a reader never sees half of one record and half of the next; a second record stored
// before the first message is handled overwrites the slot, and both messages show the newer one.
#include "platform/Message.h"
#include "quote/NodeRecords.h"

#include <mutex>
#include <string_view>

namespace quote {

class IIndexSink {
public:
    // The main window's handle; empty while it has no window.
    virtual plat::HWND IndexWindow() const = 0;

    // market: "SH" or "SZ"; any other market is ignored.
    void StoreIndexRecord(std::string_view market, const IndexRecord& record);
    IndexRecord ShIndexRecord() const;
    IndexRecord SzIndexRecord() const;

protected:
    IIndexSink() = default;
    ~IIndexSink() = default;

private:
    mutable std::mutex SlotsMutex; // guards the two slots
    IndexRecord ShSlot;
    IndexRecord SzSlot;
};

} // namespace quote
