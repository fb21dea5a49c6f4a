#pragma once
// What becomes of each kind of received node file: code lists go to the code table, report files
// give the two market indices to the main window, quote streams go to the quote manager and message
// documents become pop-up alerts. (The configuration document is the dispatcher's own.) Each runs on
// the connection's thread; a node of the wrong size or without a market is ignored.
#include <string_view>

namespace quote {

class IIndexSink;

// The index code of a market's report file, and the accepted range of its latest value.
struct IndexRule {
    std::string_view Market;
    std::string_view Code;
    float Highest;
};
inline constexpr IndexRule ShIndexRule{"SH", "000001", 20'000.0f};
inline constexpr IndexRule SzIndexRule{"SZ", "399001", 30'000.0f};
inline constexpr float LowestIndexValue = 100.0f;

void HandleCodeList(std::string_view nodeName, std::string_view payload);
// Stores the market's index record in the main window and tells it; nothing when there is no main
// window (sink null or without a window).
void HandleReport(std::string_view nodeName, std::string_view payload, IIndexSink* mainWindow);
void HandleQuoteStream(std::string_view nodeName, std::string_view payload);
void HandleMessages(std::string_view payload);

} // namespace quote
