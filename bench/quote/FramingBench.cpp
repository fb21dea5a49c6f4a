// The quote-source framing beside raw zlib, and the receive side's cost per byte whatever the size
// of the frames. Each figure comes with its baseline, timed in the same iterations, as a ratio.
#include "quote/Block.h"
#include "quote/FrameReader.h"
#include "quote/NodeRecords.h"
#include "quote/Packets.h"
#include "quote/QuoteStream.h"
#include "quote/ReceivedPacket.h"

#include <benchmark/benchmark.h>
#include <random>
#include <time.h>
#include <zlib.h>

using namespace quote;

namespace {

// One receive of the client reads at most this much.
constexpr std::size_t ReceiveSize = 51200;

// Monotonic seconds (<chrono> does not build with the GBK execution character set).
double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string ConfigDocument() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<Settings>\r\n<Servers>\r\n";
    for (int i = 0; i < 60; ++i)
        xml += "<Server Name=\"行情服务器" + std::to_string(i) + "\" Host=\"10.0." + std::to_string(i) +
               ".1\" Port=\"" + std::to_string(7000 + i) + "\" UseCount=\"0\"/>\r\n";
    return xml + "</Servers>\r\n<WebDomains><Domain>http://www.example.com/</Domain></WebDomains>\r\n</"
                 "Settings>\r\n";
}

std::string CodeList(std::mt19937& random, int count) {
    static const char* const names[] = {"浦发银行", "白云机场", "东风汽车",
                                        "中国国贸", "首创股份", "上海机场"};
    std::string payload;
    for (int i = 0; i < count; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "%06d", 600000 + i);
        AppendCodeRecord(payload, {code, names[random() % 6], static_cast<std::int32_t>(random() % 4)});
    }
    return payload;
}

std::string Report(std::mt19937& random, int count) {
    std::string payload;
    for (int i = 0; i < count; ++i) {
        const IndexRecord record = BuildIndexRecord({20240102093000ull + static_cast<std::uint64_t>(i),
                                                     i == 0 ? "000001" : std::to_string(100000 + i),
                                                     3000.0f + static_cast<float>(random() % 1000) / 10,
                                                     3010.0f + static_cast<float>(random() % 1000) / 10,
                                                     static_cast<float>(random())});
        payload.append(record.Bytes.data(), record.Bytes.size());
    }
    return payload;
}

std::string QuoteItems(std::mt19937& random, int records) {
    std::string stream;
    for (int i = 0; i < records; ++i) {
        AppendQuoteItem(stream, 'C', static_cast<std::uint32_t>(600000 + i));
        for (char tag : {'L', 'O', 'H', 'D', 'N', 'V', 'A', 'B'})
            AppendQuoteItem(stream, tag, 0x41200000u + static_cast<std::uint32_t>(random() % 4096));
    }
    return stream;
}

std::string PopupDocument() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?><PopMsg>";
    for (int i = 0; i < 8; ++i)
        xml += "<Msg Title=\"个股跟踪提示\" Link=\"http://www.example.com/Track3/Msg.aspx?id=" +
               std::to_string(i) + "&amp;date=20240102\">600000 浦发银行 出现买入信号，请关注。</Msg>";
    return xml + "</PopMsg>";
}

// What a server sends in the first minutes of a session.
std::vector<std::string> SessionPackets() {
    std::mt19937 random(11);
    std::vector<std::string> packets;
    packets.push_back(BuildNodeData("Root\\System\\Config.xml", ConfigDocument()));
    packets.push_back(BuildLoginReply({1, std::string(32, 'K'), "account"}));
    packets.push_back(BuildNodeData("Root\\SH\\HQ\\SH.COD", CodeList(random, 2000)));
    packets.push_back(BuildNodeData("Root\\SZ\\HQ\\SZ.COD", CodeList(random, 2000)));
    for (int i = 0; i < 10; ++i) {
        packets.push_back(BuildNodeData("Root\\SH\\HQ\\000001.RPT", Report(random, 20)));
        packets.push_back(BuildNodeData("Root\\SH\\HQ\\1.SRPT", QuoteItems(random, 200)));
        packets.push_back(BuildNodeData("Root\\Msg\\1.MSG", PopupDocument()));
        packets.push_back(BuildHeartbeat());
    }
    return packets;
}

std::size_t TotalSize(const std::vector<std::string>& packets) {
    std::size_t total = 0;
    for (const std::string& p : packets)
        total += p.size();
    return total;
}

// The framing of the client: build every frame, receive the stream in receive-sized pieces, cut
// and open every packet. Returns the bytes of the packets dispatched.
std::size_t FrameAndReceive(const std::vector<std::string>& packets) {
    std::string stream;
    for (const std::string& packet : packets)
        stream += *PackFrame(packet);
    std::size_t dispatched = 0;
    CFrameReader reader;
    for (std::size_t at = 0; at < stream.size(); at += ReceiveSize) {
        reader.Append(std::string_view(stream).substr(at, ReceiveSize));
        reader.ProcessBuffer([&](std::string_view block) {
            ProcessPacket(block, [&](std::string_view packet) { dispatched += packet.size(); });
        });
    }
    return dispatched;
}

// The same packets through zlib alone: compress and uncompress each into buffers of its own.
std::size_t RawZlib(const std::vector<std::string>& packets) {
    std::size_t unpacked = 0;
    for (const std::string& packet : packets) {
        uLongf packedLength = compressBound(packet.size());
        std::string packed(packedLength, '\0');
        compress(reinterpret_cast<Bytef*>(packed.data()), &packedLength,
                 reinterpret_cast<const Bytef*>(packet.data()), packet.size());
        std::string plain(packet.size(), '\0');
        uLongf plainLength = plain.size();
        uncompress(reinterpret_cast<Bytef*>(plain.data()), &plainLength,
                   reinterpret_cast<const Bytef*>(packed.data()), packedLength);
        unpacked += plainLength;
    }
    return unpacked;
}

void BM_FramingVsRawZlib(benchmark::State& state) {
    const std::vector<std::string> packets = SessionPackets();
    double framing = 0;
    double zlib = 0;
    for (auto _ : state) {
        const double start = Now();
        benchmark::DoNotOptimize(FrameAndReceive(packets));
        const double middle = Now();
        benchmark::DoNotOptimize(RawZlib(packets));
        const double end = Now();
        framing += middle - start;
        zlib += end - middle;
        state.SetIterationTime(middle - start);
    }
    const double bytes = static_cast<double>(TotalSize(packets)) * static_cast<double>(state.iterations());
    state.counters["framing_MBps"] = bytes / framing / 1e6;
    state.counters["raw_zlib_MBps"] = bytes / zlib / 1e6;
    state.counters["time_vs_raw_zlib"] = framing / zlib; // goal: at most 1.3
}
BENCHMARK(BM_FramingVsRawZlib)->UseManualTime()->Unit(benchmark::kMillisecond);

// A server stream of `count` frames of `size`-byte packets, each a node of quote items.
std::string ServerStream(int count, int records) {
    std::mt19937 random(5);
    std::string stream;
    for (int i = 0; i < count; ++i)
        stream += *PackFrame(BuildNodeData("Root\\SH\\HQ\\1.SRPT", QuoteItems(random, records)));
    return stream;
}

double ReceiveOnce(const std::string& stream) {
    std::size_t dispatched = 0;
    const double start = Now();
    CFrameReader reader;
    reader.Append(stream);
    reader.ProcessBuffer([&](std::string_view block) {
        ProcessPacket(block, [&](std::string_view packet) { dispatched += packet.size(); });
    });
    benchmark::DoNotOptimize(dispatched);
    return Now() - start;
}

// Thousands of small frames in one receive against a few large ones of the same content: the
// receive side must cost the same per byte (a reader that moved its remainder once per frame would
// fall behind by orders of magnitude here).
void BM_ReceiveLinearity(benchmark::State& state) {
    const std::string small = ServerStream(8000, 1); // 8,000 frames of one quote record
    const std::string large = ServerStream(4, 2000); // 4 frames of 2,000 records each
    double smallTime = 0;
    double largeTime = 0;
    for (auto _ : state) {
        const double s = ReceiveOnce(small);
        const double l = ReceiveOnce(large);
        smallTime += s;
        largeTime += l;
        state.SetIterationTime(s);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["small_frames"] = 8000;
    state.counters["small_MBps"] = static_cast<double>(small.size()) * iterations / smallTime / 1e6;
    state.counters["large_MBps"] = static_cast<double>(large.size()) * iterations / largeTime / 1e6;
    // Time per received byte, small frames against large ones.
    state.counters["per_byte_small_vs_large"] =
        (smallTime / static_cast<double>(small.size())) / (largeTime / static_cast<double>(large.size()));
}
BENCHMARK(BM_ReceiveLinearity)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
