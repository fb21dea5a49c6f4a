#pragma once
// The quote-source and web-site simulators of tools/sim on free loopback ports, for one test.
#include "tests/integration/ChildProcess.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// One command on the quote source's control channel.
class ControlChannel {
public:
    explicit ControlChannel(int port) : Port(port) {}
    // The reply line ("OK ...", "ERR ..."); "ERR no reply" when the channel cannot be reached.
    std::string Command(const std::string& line) const;

private:
    int Port;
};

class QuoteSourceSimulator {
public:
    // Extra options for quote_source.py; the served configuration points at `webUrl` and is also
    // written to `configFile`, so that a program folder points at this simulator.
    QuoteSourceSimulator(const std::filesystem::path& folder, const std::string& webUrl,
                         const std::filesystem::path& configFile,
                         const std::vector<std::string>& options = {});
    int Port() const { return QuotePort; }
    const ControlChannel& Control() const { return *Channel; }

private:
    std::unique_ptr<ChildProcess> Process;
    int QuotePort = 0;
    std::unique_ptr<ControlChannel> Channel;
};

class WebSiteSimulator {
public:
    // With `programFolder`, the simulator first writes the service menu (with its icons) and the login
    // background there, as the service's files would be.
    explicit WebSiteSimulator(const std::filesystem::path& folder,
                              const std::filesystem::path& programFolder = {});
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(WebPort) + "/"; }

private:
    std::unique_ptr<ChildProcess> Process;
    int WebPort = 0;
};
