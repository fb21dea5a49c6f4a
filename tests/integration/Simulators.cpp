/*
 * Starts the Python simulators as child processes and talks to the quote source's control port.
 * Each simulator's constructor builds an argument list and hands it to StartSimulator.
 * StartSimulator waits for the simulator's ready line and gives it back, and ReadyValue then reads
 * the ports out of that line. ControlChannel::Command opens a new loopback connection for every
 * command, writes one line and reads one line back, so no state is kept between commands.
 */
#include "tests/integration/Simulators.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

const std::string Python = "/usr/bin/python3";
const std::filesystem::path SimFolder = std::filesystem::path(QUILLON_SOURCE_DIR) / "tools" / "sim";
// How long a simulator gets to print its ready line before its start counts as failed.
constexpr std::uint32_t ReadyMs = 20'000;

// The value of KEY=N in a simulator's ready line.
int ReadyValue(const std::string& line, const std::string& key) {
    // Searching for the leading space as well keeps a key from matching the tail of a longer key.
    const std::size_t at = line.find(" " + key + "=");
    if (at == std::string::npos)
        throw std::runtime_error("no " + key + " in: " + line);
    // Skips the space, the key and the equals sign, and std::stoi stops at the first non-digit. In
    // " port=40123 control=40124" with key "port", this reads 40123.
    return std::stoi(line.substr(at + key.size() + 2));
}

std::unique_ptr<ChildProcess> StartSimulator(const std::string& script, std::vector<std::string> options,
                                             const std::filesystem::path& log, std::string& readyLine) {
    // The script and this flag come first, and the caller's options follow them.
    std::vector<std::string> argv{Python, (SimFolder / script).string(), "--exit-with-stdin"};
    argv.insert(argv.end(), options.begin(), options.end());
    auto process = std::make_unique<ChildProcess>(argv, std::map<std::string, std::string>{}, log);
    // The pattern has a space on each side, so only a line with "ready" as a word of its own
    // counts.
    auto ready = process->WaitForLine(std::regex(" ready "), ReadyMs);
    if (!ready)
        throw std::runtime_error(script + " did not start; see " + log.string());
    readyLine = process->Lines()[*ready];
    return process;
}

} // namespace

std::string ControlChannel::Command(const std::string& line) const {
    // SOCK_CLOEXEC keeps this socket out of any process the test starts later.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(Port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Waiting commands answer within their own time-out; this only guards against a hung simulator.
    timeval limit{60, 0};
    // A failure in socket, setsockopt or connect gives the same "ERR no reply" an unreachable
    // simulator does. The descriptor is closed only if socket itself succeeded.
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return "ERR no reply";
    }
    const std::string request = line + "\n";
    std::string reply;
    // MSG_NOSIGNAL turns a simulator that has already closed its end into a failed send instead of
    // a SIGPIPE that would end the test binary. A short send skips the read, and the reply stays
    // empty.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char c;
        // Reads one byte at a time, so nothing after the first newline is taken off the socket.
        // The loop also ends on close, on an error or on the 60-second limit.
        while (::recv(fd, &c, 1, 0) == 1 && c != '\n')
            reply += c;
    }
    ::close(fd);
    // An empty line, whether nothing came back or the newline came first, is reported as "ERR no
    // reply".
    return reply.empty() ? "ERR no reply" : reply;
}

QuoteSourceSimulator::QuoteSourceSimulator(const std::filesystem::path& folder, const std::string& webUrl,
                                           const std::filesystem::path& configFile,
                                           const std::vector<std::string>& options) {
    // The test's own options are appended after these, so a test can add modes such as the
    // configuration behaviour.
    std::vector<std::string> all{"--web-url", webUrl, "--write-config", configFile.string()};
    all.insert(all.end(), options.begin(), options.end());
    std::string ready;
    Process = StartSimulator("quote_source.py", all, folder / "quote_source.log", ready);
    // The ready line carries two ports: the quote port the client connects to, and the control
    // port for test commands.
    QuotePort = ReadyValue(ready, "port");
    Channel = std::make_unique<ControlChannel>(ReadyValue(ready, "control"));
}

WebSiteSimulator::WebSiteSimulator(const std::filesystem::path& folder,
                                   const std::filesystem::path& programFolder) {
    std::vector<std::string> options;
    // With no program folder, the simulator is started with no options at all.
    if (!programFolder.empty())
        options = {"--prepare-program-dir", programFolder.string()};
    std::string ready;
    Process = StartSimulator("web_site.py", options, folder / "web_site.log", ready);
    WebPort = ReadyValue(ready, "port");
}
