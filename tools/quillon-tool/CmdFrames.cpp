// quillon-tool frames: decodes a captured quote-source byte stream, one line per packet.
#include "platform/Text.h"
#include "quote/Block.h"
#include "quote/FrameReader.h"
#include "quote/NodeNames.h"
#include "quote/NodeRecords.h"
#include "quote/Packets.h"
#include "quote/QuoteStream.h"
#include "quote/ReceivedPacket.h"
#include "tools/quillon-tool/ToolCommand.h"

#include <cstdio>
#include <string>
#include <string_view>

using namespace quote;

namespace {

// Records listed in full on a node line; the rest are counted.
constexpr std::size_t ListedRecords = 4;
// Characters of a document shown on a node line.
constexpr std::size_t PreviewCharacters = 60;

// A received text for the terminal: UTF-8, quoted, control characters escaped, so that it stays on
// its line.
std::string Quoted(std::string_view gbk) {
    // Each byte of the UTF-8 form is checked on its own. Bytes of multi-byte characters are 0x80
    // or above and pass unchanged, while bytes below 0x20 become \xNN, so a tab turns into \x09
    // and a line break into \x0A.
    std::string out = "\"";
    for (char c : plat::GbkToUtf8Lossy(gbk)) {
        if (c == '"') {
            out += "\\\"";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Two decimals, rounded by printf: 3.14159f is shown as 3.14.
std::string Real(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

// The start of a document, cut at a character boundary of its UTF-8 form.
std::string Preview(std::string_view gbk) {
    const std::string utf8 = Quoted(gbk);
    std::size_t characters = 0;
    // The scan skips the opening and closing quotes and counts a character at each byte that is
    // not a UTF-8 continuation byte (10xxxxxx), so an escape such as \x0A counts as four. With 61
    // plain characters the 61st starts at index 61, and the cut keeps the quote and 60 characters,
    // then closes with ...".
    for (std::size_t i = 1; i + 1 < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && ++characters > PreviewCharacters)
            return utf8.substr(0, i) + "...\"";
    }
    return utf8;
}

// One output line per frame. Fields are appended after a space, and Flag appends " ! " with its
// reason and marks the line, which makes the command's exit code 1.
struct Line {
    std::string Text;
    bool Flagged = false;

    void Add(const std::string& field) { Text += " " + field; }
    void Flag(const std::string& why) {
        Text += " ! " + why;
        Flagged = true;
    }
};

void DescribeCodeList(Line& line, std::string_view payload) {
    auto records = ParseCodeRecords(payload);
    // A payload the parser rejects is flagged with its size, and no records are listed.
    if (!records)
        return line.Flag("payload of " + std::to_string(payload.size()) +
                         " bytes is not whole 34-byte records");
    line.Add("records=" + std::to_string(records->size()));
    // Only the first ListedRecords (4) records are shown, as code:name:attribute, while the count
    // before them covers all of them.
    for (std::size_t i = 0; i < records->size() && i < ListedRecords; ++i)
        line.Add(Quoted((*records)[i].Code) + ":" + Quoted((*records)[i].Name) + ":" +
                 std::to_string((*records)[i].Attribute));
}

void DescribeReport(Line& line, std::string_view payload) {
    auto records = ParseIndexRecords(payload);
    if (!records)
        return line.Flag("payload of " + std::to_string(payload.size()) +
                         " bytes is not whole 71-byte records");
    line.Add("records=" + std::to_string(records->size()));
    for (std::size_t i = 0; i < records->size() && i < ListedRecords; ++i) {
        const IndexRecord& r = (*records)[i];
        line.Add(Quoted(r.Code()) + ":latest=" + Real(r.LatestValue()) + ",close=" + Real(r.PreviousClose()) +
                 ",amount=" + Real(r.Amount()) + (r.HasStamp() ? "" : ",no-stamp"));
    }
}

void DescribeQuoteStream(Line& line, std::string_view payload, std::string_view market) {
    // This parser returns a plain list, so a bad payload is not flagged. Bytes after the last
    // whole item are reported as trailing, their number being the payload size modulo
    // QuoteTagItemSize.
    const auto records = ParseQuoteStream(payload, market);
    line.Add("records=" + std::to_string(records.size()));
    for (std::size_t i = 0; i < records.size() && i < ListedRecords; ++i)
        line.Add(Quoted(records[i].Code()));
    if (payload.size() % QuoteTagItemSize != 0)
        line.Add("trailing=" + std::to_string(payload.size() % QuoteTagItemSize));
}

void DescribeNodeData(Line& line, std::string_view packet) {
    auto node = ParseNodeData(packet);
    if (!node)
        return line.Flag("node data shorter than 70 bytes");
    // Kind and market both come from the node name. The kind is printed as its enum number, and
    // the market only when it is not empty.
    const NodeKind kind = NodeKindOf(node->NodeName);
    const std::string_view market = MarketOf(node->NodeName);
    line.Add("node NodeName=" + Quoted(node->NodeName) + " kind=" + std::to_string(static_cast<int>(kind)) +
             " payload=" + std::to_string(node->Payload.size()));
    if (!market.empty())
        line.Add("market=" + std::string(market));
    // The kind picks the payload's reader. Message and Config payloads are shown as a text
    // preview, and None adds nothing after the node fields.
    switch (kind) {
    case NodeKind::CodeList:
        return DescribeCodeList(line, node->Payload);
    case NodeKind::Report:
        return DescribeReport(line, node->Payload);
    case NodeKind::QuoteStream:
        return DescribeQuoteStream(line, node->Payload, market);
    case NodeKind::Message:
    case NodeKind::Config:
        return line.Add("text=" + Preview(node->Payload));
    case NodeKind::None:
        return;
    }
}

void DescribeFromServer(Line& line, std::string_view packet, std::int32_t dataType) {
    switch (dataType) {
    case DataTypeHeartbeat:
        return line.Add("heartbeat-echo");
    case DataTypeLogin: {
        auto reply = ParseLoginReply(packet);
        if (!reply)
            return line.Flag("login reply without its result");
        line.Add("login-reply result=" + std::to_string(reply->Result) + " text=" + Quoted(reply->Text));
        // The account name is shown only when the result is not 0.
        if (reply->Result != 0)
            line.Add("AccountName=" + Quoted(reply->AccountName));
        return;
    }
    case DataTypeDisconnect:
        return line.Add("disconnect text=" + Quoted(ReadPacketText(packet)));
    case DataTypeGuestSignOff: {
        auto reply = ParseGuestSignOffReply(packet);
        if (!reply)
            return line.Flag("guest sign-off reply without its flag");
        return line.Add("guest-sign-off-reply flag=" + std::to_string(reply->Flag) +
                        " name=" + Quoted(reply->UserName));
    }
    case DataTypeInvalidNode:
        return line.Add("invalid-node name=" + Quoted(ReadPacketText(packet)));
    case DataTypeNodeData:
        return DescribeNodeData(line, packet);
    default:
        return line.Flag("unknown DataType");
    }
}

// Client packets have fixed lengths.
bool HasLength(Line& line, std::string_view packet, std::size_t expected) {
    if (packet.size() == expected)
        return true;
    // On a mismatch the line is flagged with both sizes, and false tells the caller to skip
    // parsing. Each parse result below is dereferenced only after a true return.
    line.Flag("PacketLength " + std::to_string(packet.size()) + ", expected " + std::to_string(expected));
    return false;
}

void DescribeFromClient(Line& line, std::string_view packet, std::int32_t dataType) {
    switch (dataType) {
    case DataTypeHeartbeat:
        line.Add("heartbeat");
        HasLength(line, packet, HeartbeatLength);
        return;
    case DataTypeLogin: {
        if (!HasLength(line, packet, LoginRequestLength))
            return;
        const LoginRequest request = *ParseLoginRequest(packet);
        // The password text is the password encrypted under a fixed, published key: not printed.
        return line.Add("login UserName=" + Quoted(request.UserName) + " password=<" +
                        std::to_string(request.PasswordText.size()) + " bytes> ClientBuild=" +
                        std::to_string(request.ClientBuild) + " ZbInfoText=" + Quoted(request.ZbInfoText) +
                        " ClientVersionText=" + Quoted(request.ClientVersionText));
    }
    case DataTypeGuestSignOff:
        if (HasLength(line, packet, GuestSignOffLength))
            line.Add("guest-sign-off UserName=" + Quoted(*ParseGuestSignOff(packet)));
        return;
    case DataTypePopupClosed:
        if (HasLength(line, packet, PopupClosedLength)) {
            const PopupClosed texts = *ParsePopupClosed(packet);
            line.Add("popup-closed first=" + Quoted(texts.First) + " second=" + Quoted(texts.Second));
        }
        return;
    case DataTypeNodeData:
        if (HasLength(line, packet, NodeRequestLength))
            line.Add("node-request NodeName=" + Quoted(*ParseNodeRequest(packet)));
        return;
    default:
        return line.Flag("unknown DataType");
    }
}

Line DescribeFrame(std::size_t offset, std::string_view block, bool fromServer) {
    Line line{"@" + std::to_string(offset) + " BlockLength=" + std::to_string(block.size())};
    // The first two int32 of the block are its packed and plain lengths: equal values are shown as
    // stored, others as zlib. A shorter block prints no lengths.
    if (block.size() >= BlockHeaderSize) {
        const std::int32_t packed = *ReadInt32(block, 0);
        const std::int32_t plain = *ReadInt32(block, 4);
        line.Add(std::string(packed == plain ? "stored" : "zlib") +
                 " PackedLength=" + std::to_string(packed) + " PlainLength=" + std::to_string(plain));
    }
    OpenedPacket opened = OpenPacket(block);
    // A block that cannot be opened gets OpenPacket's detail as its flag and no packet fields.
    if (opened.Fault != PacketFault::None) {
        line.Flag(opened.Detail);
        return line;
    }
    const PacketHeader header = *ReadPacketHeader(opened.Packet);
    line.Add("DataType=" + std::to_string(header.DataType) + " PacketLength=" +
             std::to_string(header.PacketLength) + " PacketMark=" + std::to_string(header.PacketMark));
    // The same DataType numbers stand for different packets in each direction, so the direction
    // chosen on the command line picks the reader.
    if (fromServer)
        DescribeFromServer(line, opened.Packet, header.DataType);
    else
        DescribeFromClient(line, opened.Packet, header.DataType);
    return line;
}

std::string ReadStandardInput() {
    std::string bytes;
    char buffer[65536];
    std::size_t n;
    // Reads in 64 KiB pieces until fread returns 0, at end of input or on an error; the caller
    // tells the two apart with ferror.
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
        bytes.append(buffer, n);
    return bytes;
}

int RunFrames(std::span<const std::string> args) {
    bool fromServer = false;
    // The only option is --from-server, which may be repeated. Anything else ends the run with
    // exit code 2 before any input is read.
    for (const std::string& arg : args) {
        if (arg != "--from-server") {
            std::fprintf(stderr, "quillon-tool frames: unknown argument '%s'\n", arg.c_str());
            return 2;
        }
        fromServer = true;
    }
    const std::string stream = ReadStandardInput();
    if (std::ferror(stdin)) {
        std::fputs("quillon-tool frames: cannot read standard input\n", stderr);
        return 2;
    }

    bool flagged = false;
    std::size_t offset = 0;
    CFrameReader reader;
    // The whole capture is read before decoding, so output begins only once standard input has
    // ended.
    reader.Append(stream);
    const StreamState state = reader.ProcessBuffer([&](std::string_view block) {
        const Line line = DescribeFrame(offset, block, fromServer);
        std::printf("%s\n", line.Text.c_str());
        flagged = flagged || line.Flagged;
        // A frame takes FrameHeaderSize bytes plus its block, so offset is where the next frame
        // starts in the capture. After the last call it marks where decoding stopped.
        offset += FrameHeaderSize + block.size();
    });
    // On corruption the line shows the int32 found at the stopping offset as the block length, and
    // the bytes left unread: a 1000-byte capture stopped at 600 leaves 400.
    if (state == StreamState::Corrupt) {
        std::printf("@%zu BlockLength=%d ! the stream is corrupt here; %zu bytes not read\n", offset,
                    *ReadInt32(stream, offset), stream.size() - offset);
        return 1;
    }
    // Bytes the reader still holds are an unfinished frame at the end of the capture. They are
    // reported, and the run fails.
    if (reader.BufferedBytes() > 0) {
        std::printf("@%zu ! %zu bytes at the end are not a whole frame\n", offset, reader.BufferedBytes());
        return 1;
    }
    // Exit code 1 when any line was flagged, 0 when every frame decoded without a flag.
    return flagged ? 1 : 0;
}

// Constructed during static initialisation, which adds the command to the shared table before main
// looks it up.
ToolCommandRegistrar
    Registrar({"frames",
               "frames [--from-server] < capture: one line per packet of a quote-source stream "
               "(client to server unless --from-server)",
               RunFrames});

} // namespace
