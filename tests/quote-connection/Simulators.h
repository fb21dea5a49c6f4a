#pragma once
// The simulators of tools/sim as child processes, and a bare loopback server for unit tests.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// One simulator; its standard input is a pipe, so it ends with this process whatever happens.
class SimProcess {
public:
    SimProcess(const std::string& script, const std::vector<std::string>& args);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    int Port(const std::string& key) const; // from its ready line: "port", "control"

private:
    pid_t Pid = -1;
    int Stdin = -1;
    std::map<std::string, int> Ports;
};

// The web site, started once for the whole test binary.
SimProcess& WebSite();
std::string WebSiteAddress(); // "http://127.0.0.1:PORT/"

// The quote source's control channel: one command, one reply line.
class SimControl {
public:
    explicit SimControl(int port);
    ~SimControl();
    SimControl(const SimControl&) = delete;
    SimControl& operator=(const SimControl&) = delete;

    std::string operator()(std::string_view command); // the reply line, UTF-8

private:
    int Fd = -1;
};

// A TCP server on 127.0.0.1 that speaks frames, for tests that play the quote source themselves.
// Blocking calls with real-time limits: the kernel completes connects and buffers data without the
// client thread's help.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return ListenPort; }
    bool Accept(int timeoutMs = 5000); // the next connection replaces the current one
    // The next frame's packet (unpacked); nothing on time-out, end of stream or a bad frame.
    std::optional<std::string> ReadPacket(int timeoutMs = 5000);
    bool ReadRaw(std::string& into, int timeoutMs = 5000); // fills `into` exactly
    bool SendPacket(std::string_view packet);              // framed and packed as the server does
    bool SendRaw(std::string_view bytes);
    // True when the client has closed its end within the time (data before the end is discarded).
    bool WaitForClose(int timeoutMs = 5000);
    void CloseConnection(bool reset = false);

private:
    bool ReadExactly(char* into, std::size_t count, int timeoutMs);

    int Listener = -1;
    int Connection = -1;
    int ListenPort = 0;
};

// A port on 127.0.0.1 where nothing listens: connecting there is refused.
int RefusingPort();
