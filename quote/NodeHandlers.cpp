#include "quote/NodeHandlers.h"

#include "alerts/PopMsgManager.h"
#include "platform/MessageLoop.h"
#include "platform/Trace.h"
#include "quote/CodeTable.h"
#include "quote/HQManager.h"
#include "quote/IndexSink.h"
#include "quote/NodeNames.h"
#include "quote/NodeRecords.h"
#include "quote/QuoteMessages.h"
#include "quote/QuoteStream.h"

#include <algorithm>
#include <string>

namespace quote {

void HandleCodeList(std::string_view nodeName, std::string_view payload) {
    const auto records = ParseCodeRecords(payload);
    const std::string_view market = MarketOf(nodeName);
    if (!records || market.empty())
        return;
    // The table's result is not looked at: a list that is not stored is sent again with the next login.
    GetCodeTable().Update(market, *records);
}

void HandleReport(std::string_view nodeName, std::string_view payload, IIndexSink* mainWindow) {
    const auto records = ParseIndexRecords(payload);
    const std::string_view market = MarketOf(nodeName);
    if (!records || market.empty())
        return;
    const IndexRule& rule = market == ShIndexRule.Market ? ShIndexRule : SzIndexRule;
    const auto found = std::find_if(records->begin(), records->end(),
                                    [&](const IndexRecord& record) { return record.Code() == rule.Code; });
    if (found == records->end() || mainWindow == nullptr)
        return;
    const plat::HWND window = mainWindow->IndexWindow();
    if (!window)
        return;
    // Written so that a value that is not a number (NaN) is out of range too.
    const float latest = found->LatestValue();
    if (!(latest >= LowestIndexValue && latest <= rule.Highest))
        return;
    mainWindow->StoreIndexRecord(market, *found);
    plat::PostMessage(window, market == ShIndexRule.Market ? WMU_SH_INDEX : WMU_SZ_INDEX, 0, 0);
}

void HandleQuoteStream(std::string_view nodeName, std::string_view payload) {
    const std::string_view market = MarketOf(nodeName);
    if (market.empty())
        return;
    const std::vector<QuoteRecord> records = ParseQuoteStream(payload, market);
    if (records.empty())
        return;
    std::string block;
    block.reserve(records.size() * QuoteRecordSize);
    for (const QuoteRecord& record : records)
        block.append(record.Bytes.data(), record.Bytes.size());
    // Refused while the manager is not running; the records are then dropped.
    GetHQManager().SendThreadData(block);
}

void HandleMessages(std::string_view payload) {
    plat::Trace("接收到弹窗消息！\n");
    GetPopMsgManager().ShowMessages(payload);
}

} // namespace quote
