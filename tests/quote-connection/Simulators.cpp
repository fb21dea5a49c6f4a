/*
 * Starts the Python simulators as child processes, talks to them, and provides a bare blocking TCP
 * server on loopback. SimProcess spawns python3 with the script and reads one ready line naming
 * its ports from the child's standard output. It then closes that pipe but keeps the
 * standard-input pipe open, so closing it later ends the child. SimControl sends one line per
 * command to a simulator's control port and reads one reply line. LoopbackServer listens on a
 * kernel-chosen loopback port, holds one accepted connection at a time, and reads or writes raw
 * bytes or packets framed by quote's block functions. Every wait goes through poll with a
 * millisecond limit, so a silent peer gives a failure instead of a hang.
 */
#include "tests/quote-connection/Simulators.h"

#include "quote/Block.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// True only when poll reports an event within the limit. A time-out (0) or error (-1) gives false.
// A hang-up also counts, and the read that follows then returns 0.
bool WaitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

// One line from a descriptor, byte by byte (the ready line and control replies are short).
std::optional<std::string> ReadLine(int fd, int timeoutMs) {
    std::string line;
    for (;;) {
        if (!WaitReadable(fd, timeoutMs))
            return std::nullopt;
        char c = 0;
        if (::read(fd, &c, 1) != 1)
            return std::nullopt;
        if (c == '\n')
            return line;
        line += c;
    }
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the kernel choose a free port on bind.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

SimProcess::SimProcess(const std::string& script, const std::vector<std::string>& args) {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
        throw std::runtime_error("pipe");
    const std::string path = std::string(QUILLON_SOURCE_DIR) + "/tools/sim/" + script;
    // --exit-with-stdin makes the simulator end when its standard input closes. The caller's
    // arguments follow it.
    std::vector<std::string> words{"/usr/bin/python3", path, "--exit-with-stdin"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of `words`, which must outlive posix_spawn.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the read end becomes stdin and the write end becomes stdout, and the parent's
    // ends are closed. Otherwise the child would hold its own stdin's write end, and closing Stdin
    // here would never end it.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The child's stderr is discarded unless SIM_VERBOSE is set in the environment.
    if (!std::getenv("SIM_VERBOSE"))
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&Pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    Stdin = in[1];
    if (spawned != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start " + path);
    }
    // The ready line must arrive within 15 s per byte. Standard output is then closed and never
    // read again.
    const std::optional<std::string> ready = ReadLine(out[0], 15'000);
    ::close(out[0]);
    if (!ready || ready->find(" ready ") == std::string::npos)
        throw std::runtime_error(script + " did not start: " + ready.value_or("(nothing)"));
    // Parses "key=value" items after " ready " (7 characters). Example: "... ready port=5000
    // control=5001" gives Ports["port"] = 5000 and Ports["control"] = 5001. Items without '=' are
    // skipped, and a non-numeric value makes stoi throw.
    std::string rest = ready->substr(ready->find(" ready ") + 7);
    std::size_t start = 0;
    while (start < rest.size()) {
        // For the last item find returns npos, and the min clamps it to the end of the text.
        const std::size_t end = std::min(rest.find(' ', start), rest.size());
        const std::string item = rest.substr(start, end - start);
        const std::size_t equals = item.find('=');
        if (equals != std::string::npos)
            Ports[item.substr(0, equals)] = std::stoi(item.substr(equals + 1));
        start = end + 1;
    }
}

// Closing stdin asks the child to end. It is polled without blocking up to 50 times, 100 ms apart
// and about 5 s in all, then killed and reaped.
SimProcess::~SimProcess() {
    ::close(Stdin); // --exit-with-stdin: the simulator ends
    int status = 0;
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(Pid, &status, WNOHANG) == Pid)
            return;
        pollfd none{};
        ::poll(&none, 0, 100);
    }
    ::kill(Pid, SIGKILL);
    ::waitpid(Pid, &status, 0);
}

// Throws when the ready line did not name `key`.
int SimProcess::Port(const std::string& key) const {
    auto found = Ports.find(key);
    if (found == Ports.end())
        throw std::runtime_error("the simulator gave no " + key);
    return found->second;
}

// A function-local static: started on the first call, once for the binary, and ended at program
// exit.
SimProcess& WebSite() {
    static SimProcess site("web_site.py", {});
    return site;
}

std::string WebSiteAddress() {
    return "http://127.0.0.1:" + std::to_string(WebSite().Port("port")) + "/";
}

SimControl::SimControl(int port) {
    // Throws when the socket or the connect fails, so a SimControl always holds a connected
    // descriptor.
    Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    if (Fd < 0 || ::connect(Fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot reach the control channel");
}

SimControl::~SimControl() {
    ::close(Fd);
}

std::string SimControl::operator()(std::string_view command) {
    const std::string line = std::string(command) + "\n";
    // MSG_NOSIGNAL makes a closed peer give an error instead of SIGPIPE. Failures return error
    // lines in the same "ERR ..." form as the simulator's replies.
    if (::send(Fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
        return "ERR send";
    // Each byte of the reply may take up to 30 s.
    return ReadLine(Fd, 30'000).value_or("ERR no reply");
}

LoopbackServer::LoopbackServer() {
    Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    // Binds port 0 with a backlog of 8, then reads back the kernel's chosen port with getsockname.
    if (Listener < 0 || ::bind(Listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(Listener, 8) != 0 ||
        ::getsockname(Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on loopback");
    ListenPort = ntohs(address.sin_port);
}

LoopbackServer::~LoopbackServer() {
    CloseConnection();
    ::close(Listener);
}

// Polls the listener first, so it can give up after `timeoutMs`. A new connection closes and
// replaces the current one.
bool LoopbackServer::Accept(int timeoutMs) {
    if (!WaitReadable(Listener, timeoutMs))
        return false;
    const int accepted = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0)
        return false;
    CloseConnection();
    Connection = accepted;
    return true;
}

bool LoopbackServer::ReadExactly(char* into, std::size_t count, int timeoutMs) {
    // recv may return fewer bytes than asked, so this loops, and each wait restarts the limit. A
    // return of 0 means the peer closed, and that, like an error, gives false.
    while (count > 0) {
        if (!WaitReadable(Connection, timeoutMs))
            return false;
        const ssize_t got = ::recv(Connection, into, count, 0);
        if (got <= 0)
            return false;
        into += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

std::optional<std::string> LoopbackServer::ReadPacket(int timeoutMs) {
    std::int32_t blockLength = 0;
    // The 4-byte length is read straight into an int32 in this machine's byte order. Lengths below
    // 9 are rejected before anything is allocated.
    if (Connection < 0 || !ReadExactly(reinterpret_cast<char*>(&blockLength), 4, timeoutMs) ||
        blockLength < 9)
        return std::nullopt;
    std::string block(static_cast<std::size_t>(blockLength), '\0');
    if (!ReadExactly(block.data(), block.size(), timeoutMs))
        return std::nullopt;
    // The block, without its length prefix, is handed to UnpackBlock. A failed unpack gives
    // nothing.
    auto packet = quote::UnpackBlock(block);
    if (!packet)
        return std::nullopt;
    return *packet;
}

bool LoopbackServer::ReadRaw(std::string& into, int timeoutMs) {
    // Fills exactly into.size() bytes. False when there is no connection.
    return Connection >= 0 && ReadExactly(into.data(), into.size(), timeoutMs);
}

bool LoopbackServer::SendPacket(std::string_view packet) {
    // False when PackFrame fails or the send is short.
    auto frame = quote::PackFrame(packet);
    return frame && SendRaw(*frame);
}

bool LoopbackServer::SendRaw(std::string_view bytes) {
    return Connection >= 0 &&
           ::send(Connection, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Discards any data until recv reports end of stream or an error, which gives true. A wait with
// nothing arriving gives false, and each chunk restarts the limit.
bool LoopbackServer::WaitForClose(int timeoutMs) {
    char discard[4096];
    while (Connection >= 0 && WaitReadable(Connection, timeoutMs)) {
        const ssize_t got = ::recv(Connection, discard, sizeof discard, 0);
        if (got <= 0)
            return true;
    }
    return false;
}

void LoopbackServer::CloseConnection(bool reset) {
    if (Connection < 0)
        return;
    // SO_LINGER on with a zero time makes close send a reset instead of an orderly end. The client
    // sees this as WSAECONNRESET.
    if (reset) {
        const linger abort{1, 0};
        ::setsockopt(Connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    ::close(Connection);
    Connection = -1;
}

// Binds to a kernel-chosen port, learns it and closes without listening. A later connect there is
// refused while the port stays unused.
int RefusingPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd); // bound but never listening: the port is free again and refuses
    return ntohs(address.sin_port);
}
