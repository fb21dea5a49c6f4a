// SendBuffer's framing over a real socket pair, read back by the receive side.
#include "quote/SendFrame.h"

#include "quote/FrameReader.h"
#include "quote/Packets.h"
#include "quote/ReceivedPacket.h"
#include "tests/quote/TestBytes.h"
#include "tests/quote/TraceCapture.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quote;

namespace {

// Each test gets a connected AF_UNIX stream pair: Fds[0] is the end frames are sent through and
// Fds[1] the end read back; TearDown closes only ends still open, so a test that closes one sets
// it to -1.
class SocketPair : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, Fds), 0); }
    void TearDown() override {
        for (int fd : Fds)
            if (fd >= 0)
                close(fd);
    }

    FrameSender Sender() {
        return [this](std::string_view frame) {
            ++SendCalls;
            // MSG_NOSIGNAL makes a send to a closed peer return -1 instead of raising SIGPIPE,
            // which the failed-send test relies on.
            return static_cast<long>(::send(Fds[0], frame.data(), frame.size(), MSG_NOSIGNAL));
        };
    }

    std::string ReceiveAll() {
        // Shutting the writing end makes recv return 0 once every sent byte is read, so the loop
        // ends instead of blocking.
        shutdown(Fds[0], SHUT_WR);
        std::string bytes;
        char buffer[4096];
        for (ssize_t n; (n = recv(Fds[1], buffer, sizeof buffer, 0)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(n));
        return bytes;
    }

    int Fds[2] = {-1, -1};
    int SendCalls = 0;
};

} // namespace

TEST_F(SocketPair, EachPacketIsOneFrameInOneSend) {
    TraceCapture trace;
    const std::vector<std::string> packets = {BuildHeartbeat(), BuildNodeRequest("Root\\SH\\HQ\\000001.RPT"),
                                              BuildLoginRequest({"user", "c2VjcmV0", 0, "", "1,1,0,5"})};
    for (const std::string& packet : packets)
        EXPECT_TRUE(SendFramed(packet, Sender()));
    EXPECT_EQ(SendCalls, 3);

    const std::string stream = ReceiveAll();
    // A 12-byte heartbeat goes out as 25 bytes: 21 (its size plus 9), its size twice, the packet,
    // then one zero byte.
    EXPECT_EQ(stream.substr(0, 25), Le32s({0x15, 12, 12, 12, 1, 1}) + std::string(1, '\0'));
    const std::vector<std::string> lines = trace.Take();
    EXPECT_EQ(lines.front(), "SendBuffer Size:25");
    EXPECT_EQ(lines.size(), 3u);

    CFrameReader reader;
    std::vector<std::string> received;
    reader.Append(stream);
    reader.ProcessBuffer([&](std::string_view block) {
        ProcessPacket(block, [&](std::string_view packet) { received.emplace_back(packet); });
    });
    EXPECT_EQ(received, packets);
}

TEST_F(SocketPair, FailedSendIsTracedNotRepeated) {
    TraceCapture trace;
    close(Fds[1]);
    Fds[1] = -1;
    // With the reading end closed the send returns -1, yet SendFramed still returns true and tries
    // only once.
    EXPECT_TRUE(SendFramed(BuildHeartbeat(), Sender()));
    EXPECT_EQ(SendCalls, 1);
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"SendBuffer Size:-1"});
}

TEST_F(SocketPair, EmptyPacketIsNotSent) {
    TraceCapture trace;
    EXPECT_FALSE(SendFramed("", Sender()));
    EXPECT_EQ(SendCalls, 0);
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"压缩出错！\n"});
}
