/*
 * Lays out each packet of the protocol over the WireBytes helpers. Every builder starts from
 * NewPacket, which makes a zero-filled packet of the final size with its header written, and then
 * writes fields at fixed offsets, so any byte it does not write stays zero. Every parser first
 * asks Holds for a readable header, the expected DataType and a minimum length. It then reads
 * through ReadTextField and ReadTrailingText, which stop at the end of the bytes. Replies that end
 * in a text of open length are sized by NewPacketWithTrailingText before their fixed fields are
 * written.
 */
#include "quote/Packets.h"

namespace quote {
namespace {

// Login request (191 bytes).
constexpr Field LoginUserNameField{12, 40};
// The fields sit end to end: 12 + 40 = 52 for the password, 52 + 64 = 116 for the int32 build, and
// 116 + 4 = 120 for the next field.
constexpr Field LoginPasswordField{52, 64};
constexpr std::size_t LoginClientBuildOffset = 116;
// 120 + 32 = 152 starts the zero text, 152 + 15 = 167 the int32 and 167 + 4 = 171 the version; 171
// + 20 = 191 equals LoginRequestLength.
constexpr Field LoginZbInfoField{120, 32};
// 152: a 15-byte empty text, 167: an unaligned int32 0; both stay zero.
constexpr Field LoginVersionField{171, 20};

// Login reply.
constexpr std::size_t LoginResultOffset = 12;
// The reply text ends at 66, where the account name begins as a trailing text, so a login reply
// has no fixed length.
constexpr Field LoginReplyTextField{16, 50};
constexpr std::size_t LoginAccountNameOffset = 66;

// Guest sign-off and its reply.
constexpr Field GuestUserNameField{12, 40};
// The reply reuses offset 12 for an int32 flag and runs the name from 16 to the packet's end,
// unlike the request's 40-byte name field.
constexpr std::size_t GuestFlagOffset = 12;
constexpr std::size_t GuestReplyNameOffset = 16;

// Pop-up closed.
constexpr Field PopupFirstField{12, 24};
constexpr Field PopupSecondField{36, 24};

// Node request and node data: the name, then 8 reserved bytes.
constexpr Field NodeNameField{12, 50};

constexpr std::size_t PacketTextOffset = 12;

// A received packet of the given type that holds at least `length` bytes.
bool Holds(std::string_view packet, std::int32_t dataType, std::size_t length) {
    // Only the 12 header bytes and the total size are checked; PacketLength is not compared with
    // the size here.
    auto header = ReadPacketHeader(packet);
    return header && header->DataType == dataType && packet.size() >= length;
}

// A packet that ends with a text at `offset`, NUL included.
std::string NewPacketWithTrailingText(std::int32_t dataType, std::size_t offset, std::string_view text) {
    // The extra byte stays zero from NewPacket and ends the text: offset 66 and the name "ab" give
    // a 69-byte packet.
    std::string packet = NewPacket(dataType, offset + text.size() + 1);
    packet.replace(offset, text.size(), text);
    return packet;
}

} // namespace

std::optional<PacketHeader> ReadPacketHeader(std::string_view packet) {
    if (packet.size() < PacketHeaderSize)
        return std::nullopt;
    return PacketHeader{*ReadInt32(packet, 0), *ReadInt32(packet, 4), *ReadInt32(packet, 8)};
}

std::string NewPacket(std::int32_t dataType, std::size_t length) {
    std::string packet(length, '\0');
    // PacketLength counts the whole packet, header included, so a heartbeat says 12.
    WriteInt32(packet, 0, static_cast<std::int32_t>(length));
    WriteInt32(packet, 4, PacketMarkValue);
    WriteInt32(packet, 8, dataType);
    return packet;
}

std::string BuildHeartbeat() {
    return NewPacket(DataTypeHeartbeat, HeartbeatLength);
}

std::string BuildLoginRequest(const LoginRequest& request) {
    // A text longer than its field is cut to Size - 1 bytes: a 45-byte user name keeps 39.
    std::string packet = NewPacket(DataTypeLogin, LoginRequestLength);
    WriteTextField(packet, LoginUserNameField, request.UserName);
    WriteTextField(packet, LoginPasswordField, request.PasswordText);
    WriteInt32(packet, LoginClientBuildOffset, request.ClientBuild);
    WriteTextField(packet, LoginZbInfoField, request.ZbInfoText);
    WriteTextField(packet, LoginVersionField, request.ClientVersionText);
    return packet;
}

std::optional<LoginRequest> ParseLoginRequest(std::string_view packet) {
    // A packet longer than 191 bytes still parses, and its extra bytes are ignored.
    if (!Holds(packet, DataTypeLogin, LoginRequestLength))
        return std::nullopt;
    LoginRequest request;
    request.UserName = ReadTextField(packet, LoginUserNameField);
    request.PasswordText = ReadTextField(packet, LoginPasswordField);
    request.ClientBuild = *ReadInt32(packet, LoginClientBuildOffset);
    request.ZbInfoText = ReadTextField(packet, LoginZbInfoField);
    request.ClientVersionText = ReadTextField(packet, LoginVersionField);
    return request;
}

std::string BuildGuestSignOff(std::string_view userName) {
    std::string packet = NewPacket(DataTypeGuestSignOff, GuestSignOffLength);
    WriteTextField(packet, GuestUserNameField, userName);
    return packet;
}

std::optional<std::string> ParseGuestSignOff(std::string_view packet) {
    if (!Holds(packet, DataTypeGuestSignOff, GuestSignOffLength))
        return std::nullopt;
    return ReadTextField(packet, GuestUserNameField);
}

std::string BuildPopupClosed(const PopupClosed& texts) {
    std::string packet = NewPacket(DataTypePopupClosed, PopupClosedLength);
    WriteTextField(packet, PopupFirstField, texts.First);
    WriteTextField(packet, PopupSecondField, texts.Second);
    return packet;
}

std::optional<PopupClosed> ParsePopupClosed(std::string_view packet) {
    if (!Holds(packet, DataTypePopupClosed, PopupClosedLength))
        return std::nullopt;
    return PopupClosed{ReadTextField(packet, PopupFirstField), ReadTextField(packet, PopupSecondField)};
}

std::string BuildNodeRequest(std::string_view nodeName) {
    // A node request shares DataType 102 with node data and is just its 70-byte head without a
    // payload.
    std::string packet = NewPacket(DataTypeNodeData, NodeRequestLength);
    WriteTextField(packet, NodeNameField, nodeName);
    return packet;
}

std::optional<std::string> ParseNodeRequest(std::string_view packet) {
    if (!Holds(packet, DataTypeNodeData, NodeRequestLength))
        return std::nullopt;
    return ReadTextField(packet, NodeNameField);
}

std::string BuildLoginReply(const LoginReply& reply) {
    // The trailing text goes first because it decides the packet's length; the fixed fields are
    // then written into that buffer.
    std::string packet = NewPacketWithTrailingText(DataTypeLogin, LoginAccountNameOffset, reply.AccountName);
    WriteInt32(packet, LoginResultOffset, reply.Result);
    WriteTextField(packet, LoginReplyTextField, reply.Text);
    return packet;
}

std::optional<LoginReply> ParseLoginReply(std::string_view packet) {
    // Only the result has to be present: a 16-byte refusal parses with an empty text and an empty
    // account name.
    if (!Holds(packet, DataTypeLogin, LoginResultOffset + 4))
        return std::nullopt;
    return LoginReply{*ReadInt32(packet, LoginResultOffset), ReadTextField(packet, LoginReplyTextField),
                      ReadTrailingText(packet, LoginAccountNameOffset)};
}

std::string BuildGuestSignOffReply(const GuestSignOffReply& reply) {
    std::string packet =
        NewPacketWithTrailingText(DataTypeGuestSignOff, GuestReplyNameOffset, reply.UserName);
    WriteInt32(packet, GuestFlagOffset, reply.Flag);
    return packet;
}

std::optional<GuestSignOffReply> ParseGuestSignOffReply(std::string_view packet) {
    if (!Holds(packet, DataTypeGuestSignOff, GuestFlagOffset + 4))
        return std::nullopt;
    return GuestSignOffReply{*ReadInt32(packet, GuestFlagOffset),
                             ReadTrailingText(packet, GuestReplyNameOffset)};
}

std::string BuildTextPacket(std::int32_t dataType, std::string_view text) {
    return NewPacketWithTrailingText(dataType, PacketTextOffset, text);
}

std::string ReadPacketText(std::string_view packet) {
    // No DataType check here: the caller must already know the packet is a 15 or a 101.
    return ReadTrailingText(packet, PacketTextOffset);
}

std::string BuildNodeData(std::string_view nodeName, std::string_view payload) {
    // Bytes 62 to 69 after the name field are the reserved ones and stay zero.
    std::string packet = NewPacket(DataTypeNodeData, NodeDataHeaderLength + payload.size());
    WriteTextField(packet, NodeNameField, nodeName);
    packet.replace(NodeDataHeaderLength, payload.size(), payload);
    return packet;
}

std::optional<NodeData> ParseNodeData(std::string_view packet) {
    if (!Holds(packet, DataTypeNodeData, NodeDataHeaderLength))
        return std::nullopt;
    // Payload views the caller's packet, so it is valid only while that buffer lives.
    return NodeData{ReadTextField(packet, NodeNameField), packet.substr(NodeDataHeaderLength)};
}

} // namespace quote
