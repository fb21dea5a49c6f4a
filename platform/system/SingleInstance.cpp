#include "platform/system/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>

namespace plat {
namespace {

constexpr std::string_view ActivateRequest = "activate\n";
// How long either side waits for the other's line: a peer that connects and stays silent must not
// hold the listener, nor a hung first instance the starting one.
constexpr int ListenerReadTimeoutMs = 2000;
constexpr int AnswerTimeoutMs = 5000;

Error SystemError(const std::string& what) {
    return Error{what + ": " + std::strerror(errno)};
}

Expected<sockaddr_un> SocketAddress(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof address.sun_path)
        return Error{"the socket path is too long: " + path.string()};
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    return address;
}

// Reads one short line within `timeoutMs`; empty on time-out, error or end of stream.
std::string ReadLine(int fd, int timeoutMs) {
    std::string line;
    while (line.size() < 64 && (line.empty() || line.back() != '\n')) {
        pollfd ready{fd, POLLIN, 0};
        int rc = ::poll(&ready, 1, timeoutMs);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            return {};
        char buffer[64];
        ssize_t n = ::recv(fd, buffer, sizeof buffer - line.size(), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        line.append(buffer, static_cast<std::size_t>(n));
    }
    return line;
}

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool FromSameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

} // namespace

// The first instance's listening socket and the thread that answers on it. The thread blocks in poll()
// on the socket and on StopSignal; the destructor raises StopSignal and joins it.
class SingleInstance::Listener {
public:
    Listener(UniqueFd socket, UniqueFd stopSignal, std::filesystem::path path, ActivateHandler handler)
        : Socket(std::move(socket)), StopSignal(std::move(stopSignal)), Path(std::move(path)),
          Handler(std::move(handler)), Thread([this] { Run(); }) {}

    ~Listener() {
        std::uint64_t one = 1;
        // An eventfd write only fails when the counter would overflow, which one write cannot do.
        if (::write(StopSignal.Get(), &one, sizeof one) == sizeof one)
            Thread.join();
        else
            std::abort(); // the thread could never be stopped; better a clear end than a hang
        ::unlink(Path.c_str());
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

private:
    void Run() {
        pollfd watched[2] = {{Socket.Get(), POLLIN, 0}, {StopSignal.Get(), POLLIN, 0}};
        while (true) {
            if (::poll(watched, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return; // cannot happen with valid descriptors; leaving ends answering, nothing else
            }
            if (watched[1].revents != 0)
                return;
            if (watched[0].revents != 0)
                Answer(UniqueFd(::accept4(Socket.Get(), nullptr, nullptr, SOCK_CLOEXEC)));
        }
    }

    void Answer(UniqueFd client) {
        if (!client || !FromSameUser(client.Get()))
            return;
        if (ReadLine(client.Get(), ListenerReadTimeoutMs) != ActivateRequest)
            return;
        bool shown = Handler();
        // The other side may have given up waiting; nothing is lost then.
        (void)SendAll(client.Get(), shown ? "1\n" : "0\n");
    }

    UniqueFd Socket;
    UniqueFd StopSignal;
    std::filesystem::path Path;
    ActivateHandler Handler;
    std::thread Thread; // last: starts once everything it uses is in place
};

Expected<std::filesystem::path> RuntimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return std::filesystem::path(runtime);
    std::filesystem::path folder = "/tmp/quillon-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return SystemError("cannot create " + folder.string());
    // Someone else's folder in /tmp could watch or fake our instance.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return SystemError("cannot inspect " + folder.string());
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return Error{folder.string() + " is not a private folder of this user"};
    return folder;
}

SingleInstance::SingleInstance(std::filesystem::path runtimeFolder, std::string_view marker)
    : LockPath(runtimeFolder / (std::string(marker) + ".lock")),
      SocketPath(runtimeFolder / (std::string(marker) + ".sock")) {}

SingleInstance::~SingleInstance() {
    Listening.reset(); // before the lock goes, so that the next first instance binds a fresh socket
}

Expected<bool> SingleInstance::TryAcquire() {
    if (Lock)
        return true;
    UniqueFd fd(::open(LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd)
        return SystemError("cannot open " + LockPath.string());
    while (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return false;
        if (errno != EINTR)
            return SystemError("cannot lock " + LockPath.string());
    }
    Lock = std::move(fd);
    return true;
}

Status SingleInstance::Listen(ActivateHandler onActivate) {
    if (!Lock)
        return Error{"only the first instance listens"};
    if (Listening)
        return Error{"already listening"};
    Expected<sockaddr_un> address = SocketAddress(SocketPath);
    if (!address)
        return address.GetError();
    // We hold the lock, so a socket file left here belongs to an instance that has ended.
    if (::unlink(SocketPath.c_str()) != 0 && errno != ENOENT)
        return SystemError("cannot remove the old " + SocketPath.string());
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket)
        return SystemError("cannot create a local socket");
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return SystemError("cannot bind " + SocketPath.string());
    if (::listen(socket.Get(), 4) != 0)
        return SystemError("cannot listen on " + SocketPath.string());
    UniqueFd stop(::eventfd(0, EFD_CLOEXEC));
    if (!stop)
        return SystemError("cannot create an event descriptor");
    Listening =
        std::make_unique<Listener>(std::move(socket), std::move(stop), SocketPath, std::move(onActivate));
    return Ok{};
}

Expected<bool> SingleInstance::ActivateFirst() const {
    Expected<sockaddr_un> address = SocketAddress(SocketPath);
    if (!address)
        return address.GetError();
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket)
        return SystemError("cannot create a local socket");
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return SystemError("the running instance does not listen");
    if (!SendAll(socket.Get(), ActivateRequest))
        return SystemError("cannot ask the running instance");
    std::string answer = ReadLine(socket.Get(), AnswerTimeoutMs);
    if (answer == "1\n")
        return true;
    if (answer == "0\n")
        return false;
    return Error{"the running instance did not answer"};
}

} // namespace plat
