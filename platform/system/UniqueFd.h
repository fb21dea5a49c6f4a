#pragma once
// Owns one file descriptor and closes it when it goes. Closing a descriptor we only read from or listen
// on cannot lose data, so its result is not needed; writers close explicitly and check.
#include <unistd.h>
#include <utility>

namespace plat {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : Fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : Fd(std::exchange(other.Fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other)
            Reset(std::exchange(other.Fd, -1));
        return *this;
    }
    ~UniqueFd() { Reset(); }

    int Get() const { return Fd; }
    explicit operator bool() const { return Fd >= 0; }
    int Release() { return std::exchange(Fd, -1); }
    void Reset(int fd = -1) {
        if (Fd >= 0)
            ::close(Fd);
        Fd = fd;
    }

private:
    int Fd = -1;
};

} // namespace plat
