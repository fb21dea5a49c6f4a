#pragma once
// The packets of the quote-source protocol, in both directions: a 12-byte header (PacketLength,
// PacketMark, DataType) and a payload laid out by DataType. Builders give the exact bytes to send;
// parsers read received bytes and fail, never read past the end, when a field they need is absent.
// The server's packets have builders too, for the tests, the benchmarks and the support tool.
#include "quote/WireBytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quote {

// DataType values.
inline constexpr std::int32_t DataTypeHeartbeat = 1;
inline constexpr std::int32_t DataTypeLogin = 11;
inline constexpr std::int32_t DataTypeDisconnect = 15;
inline constexpr std::int32_t DataTypeGuestSignOff = 16;
inline constexpr std::int32_t DataTypePopupClosed = 17;
inline constexpr std::int32_t DataTypeInvalidNode = 101;
inline constexpr std::int32_t DataTypeNodeData = 102;

inline constexpr std::size_t PacketHeaderSize = 12;
inline constexpr std::int32_t PacketMarkValue = 1; // in every packet the client sends

// The version text the client sends at login and with its configuration request.
inline constexpr std::string_view ClientVersionText = "1,1,0,5";

struct PacketHeader {
    std::int32_t PacketLength = 0;
    std::int32_t PacketMark = 0;
    std::int32_t DataType = 0;
};

std::optional<PacketHeader> ReadPacketHeader(std::string_view packet);

// A zero-filled packet of `length` bytes with its header written (length, 1, dataType).
std::string NewPacket(std::int32_t dataType, std::size_t length);

// --- Client to server ---------------------------------------------------------------------------

inline constexpr std::size_t HeartbeatLength = 12;
inline constexpr std::size_t LoginRequestLength = 191;
inline constexpr std::size_t GuestSignOffLength = 52;
inline constexpr std::size_t PopupClosedLength = 60;
inline constexpr std::size_t NodeRequestLength = 70;

std::string BuildHeartbeat();

struct LoginRequest {
    std::string UserName;     // at most 39 bytes
    std::string PasswordText; // the encrypted password, at most 63 bytes
    std::int32_t ClientBuild = 0;
    std::string ZbInfoText; // empty: the field stays zero
    std::string ClientVersionText{quote::ClientVersionText};
};
std::string BuildLoginRequest(const LoginRequest& request);
std::optional<LoginRequest> ParseLoginRequest(std::string_view packet);

std::string BuildGuestSignOff(std::string_view userName);
std::optional<std::string> ParseGuestSignOff(std::string_view packet);

struct PopupClosed {
    std::string First;  // at most 23 bytes
    std::string Second; // at most 23 bytes
};
std::string BuildPopupClosed(const PopupClosed& texts);
std::optional<PopupClosed> ParsePopupClosed(std::string_view packet);

std::string BuildNodeRequest(std::string_view nodeName);
std::optional<std::string> ParseNodeRequest(std::string_view packet);

// --- Server to client ---------------------------------------------------------------------------

inline constexpr std::size_t NodeDataHeaderLength = 70; // header, NodeName, reserved

struct LoginReply {
    std::int32_t Result = 0; // 0 refused
    std::string Text;        // SessionKey when accepted, the reason when refused
    std::string AccountName; // read only when accepted
};
std::string BuildLoginReply(const LoginReply& reply);
std::optional<LoginReply> ParseLoginReply(std::string_view packet);

struct GuestSignOffReply {
    std::int32_t Flag = 0; // non-zero: the guest account has become a registered one
    std::string UserName;
};
std::string BuildGuestSignOffReply(const GuestSignOffReply& reply);
std::optional<GuestSignOffReply> ParseGuestSignOffReply(std::string_view packet);

// The disconnect notice (15) and the invalid node (101) carry one text at offset 12.
std::string BuildTextPacket(std::int32_t dataType, std::string_view text);
std::string ReadPacketText(std::string_view packet);

struct NodeData {
    std::string NodeName;
    std::string_view Payload; // the bytes from offset 70 to the packet's end
};
std::string BuildNodeData(std::string_view nodeName, std::string_view payload);
std::optional<NodeData> ParseNodeData(std::string_view packet);

} // namespace quote
