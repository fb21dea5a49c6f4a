/*
 * Keeps the received bytes in one string with a consumed offset, so frames are handed out by
 * moving the offset, not by erasing. ProcessBuffer reads each BlockLength, clears everything on an
 * out-of-range one, passes complete blocks to the handler and finally compacts.
 */
#include "quote/FrameReader.h"

#include "platform/Trace.h"
#include "quote/Block.h"
#include "quote/WireBytes.h"

#include <string>

namespace quote {
namespace {

// An emptied accumulator keeps at most this much memory after a large frame.
constexpr std::size_t KeptCapacity = 1024 * 1024;

} // namespace

void CFrameReader::Append(std::string_view received) {
    RecvAccumulator.append(received);
}

void CFrameReader::Clear() {
    std::string().swap(RecvAccumulator);
    ConsumedBytes = 0;
}

StreamState CFrameReader::ProcessBuffer(const BlockHandler& onBlock) {
    for (;;) {
        plat::Trace("CMySocket::ProcessBuffer");
        // Taken afresh on each pass, because the previous frame's handler may have appended
        // (moving the storage) or cleared the reader; after a clear the view is empty and the loop
        // ends.
        const std::string_view pending = std::string_view(RecvAccumulator).substr(ConsumedBytes);
        if (pending.empty())
            break;
        // Example: 20 pending bytes with BlockLength 12 make a frame of 16; it is consumed and
        // handed out, and the 4 bytes left are read as the next header.
        if (pending.size() >= FrameHeaderSize) {
            const std::int32_t blockLength = *ReadInt32(pending, 0);
            if (blockLength < static_cast<std::int32_t>(MinBlockLength) ||
                blockLength > static_cast<std::int32_t>(MaxBlockLength)) {
                plat::Trace("CMySocket::ProcessBuffer 数据流已损坏，BlockLength:" +
                            std::to_string(blockLength));
                plat::Trace("CMySocket::ProcessBuffer complete");
                Clear();
                return StreamState::Corrupt;
            }
            const std::size_t frameLength = FrameHeaderSize + static_cast<std::size_t>(blockLength);
            if (pending.size() >= frameLength) {
                ConsumedBytes += frameLength;
                onBlock(pending.substr(FrameHeaderSize, static_cast<std::size_t>(blockLength)));
                plat::Trace("CMySocket::ProcessBuffer complete");
                continue;
            }
            plat::Trace("MySocket::ProcessBuffer出错");
        }
        plat::Trace("CMySocket::ProcessBuffer complete");
        break;
    }
    Compact();
    return StreamState::Intact;
}

void CFrameReader::Compact() {
    RecvAccumulator.erase(0, ConsumedBytes);
    ConsumedBytes = 0;
    if (RecvAccumulator.empty() && RecvAccumulator.capacity() > KeptCapacity)
        std::string().swap(RecvAccumulator);
}

} // namespace quote
