// Fuzz entry for the receive side of the quote-source stream: arbitrary bytes, delivered in
// pieces, through the frame reader, the packet opener and every parser of received packets.
#include "quote/FrameReader.h"
#include "quote/NodeNames.h"
#include "quote/NodeRecords.h"
#include "quote/Packets.h"
#include "quote/QuoteStream.h"
#include "quote/ReceivedPacket.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void ParseNode(std::string_view packet) {
    auto node = quote::ParseNodeData(packet);
    if (!node)
        return;
    switch (quote::NodeKindOf(node->NodeName)) {
    case quote::NodeKind::CodeList:
        quote::ParseCodeRecords(node->Payload);
        break;
    case quote::NodeKind::Report:
        if (auto records = quote::ParseIndexRecords(node->Payload))
            for (const quote::IndexRecord& r : *records)
                (void)(r.Code().size() + static_cast<std::size_t>(r.LatestValue() > 0) + r.HasStamp());
        break;
    case quote::NodeKind::QuoteStream:
        for (const quote::QuoteRecord& r :
             quote::ParseQuoteStream(node->Payload, quote::MarketOf(node->NodeName)))
            (void)r.Value('V');
        break;
    default:
        break;
    }
}

void ParsePacket(std::string_view packet) {
    quote::ParseLoginReply(packet);
    quote::ParseGuestSignOffReply(packet);
    quote::ReadPacketText(packet);
    quote::ParseLoginRequest(packet);
    quote::ParsePopupClosed(packet);
    quote::ParseNodeRequest(packet);
    ParseNode(packet);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte sets the size of each receive, so that frames are cut across receives too.
    const std::size_t piece = data[0] % 64 + 1;
    const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    quote::CFrameReader reader;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        reader.Append(stream.substr(at, piece));
        if (reader.ProcessBuffer([](std::string_view block) { quote::ProcessPacket(block, ParsePacket); }) ==
            quote::StreamState::Corrupt)
            break;
    }
    return 0;
}
