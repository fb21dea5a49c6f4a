#pragma once
// The receive accumulator of the quote-source connection and the cutting of frames off its front.
// CMySocket owns one reader: OnReceive appends what it received and runs ProcessBuffer, whose
// handler is ProcessPacket (quote/ReceivedPacket.h). Everything runs on the socket's thread.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quote {

enum class StreamState {
    Intact,
    // A BlockLength outside MinBlockLength..MaxBlockLength: the stream has lost its framing and
    // nothing after it can be trusted. The reader has dropped everything it held; the owner closes
    // the connection and reports it lost, so that a new one is made.
    Corrupt,
};

class CFrameReader {
public:
    // Receives one block. The view points into the accumulator: it stays valid while the handler
    // runs, until the handler lets another receive into this reader (a nested message loop can).
    using BlockHandler = std::function<void(std::string_view block)>;

    void Append(std::string_view received);

    // Cuts every complete frame off the front and hands its block to onBlock, in order; a partial
    // frame stays for later receives. Each frame is consumed before its handler runs, so a handler
    // that re-enters (a receive inside a modal loop) or clears the reader finds consistent state.
    // Linear in the bytes held: the consumed front is removed once, after the last frame.
    StreamState ProcessBuffer(const BlockHandler& onBlock);

    // Drops everything held, for a new connection: a partial frame of the old one must not
    // prefix the new stream.
    void Clear();

    // Bytes received and not yet cut into frames.
    std::size_t BufferedBytes() const { return RecvAccumulator.size() - ConsumedBytes; }

private:
    void Compact();

    std::string RecvAccumulator;
    std::size_t ConsumedBytes = 0; // the front of RecvAccumulator already handed out as frames
};

} // namespace quote
