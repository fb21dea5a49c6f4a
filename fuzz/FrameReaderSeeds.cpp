// Seeds for the frame reader's fuzz entry: a server stream holding every kind of packet and node.
#include "quote/Block.h"
#include "quote/NodeRecords.h"
#include "quote/Packets.h"
#include "quote/QuoteStream.h"

#include <string>
#include <vector>

// Builds one seed per packet, each sent in a single receive, plus one seed with all frames back to
// back.
std::vector<std::string> FuzzSeeds() {
    std::string codes;
    quote::AppendCodeRecord(codes, {"600000", "浦发银行", 1});
    const quote::IndexRecord index = quote::BuildIndexRecord({1, "000001", 3000, 3010, 1e9f});
    std::string items;
    // 'C' appears twice, so the stream holds a repeated tag.
    for (char tag : {'C', 'L', 'V', 'S', 'C', 'N'})
        quote::AppendQuoteItem(items, tag, 600000);
    const std::vector<std::string> packets = {
        quote::BuildHeartbeat(),
        quote::BuildLoginReply({1, std::string(32, 'K'), "account"}),
        quote::BuildLoginReply({0, "密码错误", ""}),
        quote::BuildTextPacket(quote::DataTypeDisconnect, "kicked"),
        quote::BuildGuestSignOffReply({1, "user"}),
        quote::BuildTextPacket(quote::DataTypeInvalidNode, "Root\\X.RPT"),
        quote::BuildNodeData("Root\\SH\\HQ\\SH.COD", codes),
        quote::BuildNodeData("Root\\SH\\HQ\\000001.RPT", std::string(index.Bytes.data(), index.Bytes.size())),
        quote::BuildNodeData("Root\\SZ\\HQ\\1.SRPT", items),
        quote::BuildNodeData("Root\\System\\Config.xml", "<Settings/>"),
        quote::BuildLoginRequest({"user", "c2VjcmV0", 0, "", "1,1,0,5"}),
        quote::BuildNodeRequest("Root\\SH\\HQ\\000001.RPT"),
    };
    std::vector<std::string> seeds;
    std::string all(1, '\x07'); // receives of 8 bytes
    for (const std::string& packet : packets) {
        // Dereferenced without a check, so every seed packet must pack into a frame.
        const std::string frame = *quote::PackFrame(packet);
        // The entry's first byte sets the receive size: 0x3F gives 63 % 64 + 1 = 64 bytes per
        // receive.
        seeds.push_back(std::string(1, '\x3F') + frame);
        all += frame;
    }
    // The combined seed cuts frames across 8-byte receives, as the leading 0x07 gives 7 % 64 + 1.
    seeds.push_back(all);
    return seeds;
}
