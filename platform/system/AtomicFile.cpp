/*
 * Writes a file through a hidden temporary file in the same folder, and reads a file whole.
 * WriteFileAtomically creates the temporary file with mkostemp, fills it through WriteAll, sets
 * its mode, flushes it, closes it and renames it over the target; only then does it flush the
 * folder through SyncFolder. If any step fails before the rename has succeeded, the temporary file
 * is unlinked. ReadWholeFile reads until end of file and retries interrupted reads. Each error
 * names the call and the path, and carries the errno captured at the failing call.
 */
#include "platform/system/AtomicFile.h"

#include "platform/system/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace plat {
namespace {

// The error number is passed in rather than read from errno here, so calls made in between cannot
// replace it.
Error SystemError(const std::string& what, const std::filesystem::path& file, int error) {
    return Error{what + " " + file.string() + ": " + std::strerror(error)};
}

// 0 or the errno of the failed write.
int WriteAll(int fd, std::string_view bytes) {
    // write() may write fewer bytes than asked, so the loop drops what was written and retries the
    // rest; e.g. 10 of 25 bytes leaves 15 for the next call. Empty input returns 0 at once.
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Makes the rename itself durable.
Status SyncFolder(const std::filesystem::path& folder) {
    // O_DIRECTORY makes the open fail when the path is not a folder; a read-only descriptor is
    // enough for fsync.
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        return SystemError("cannot open folder", folder, errno);
    if (::fsync(fd.Get()) != 0 && errno != EINVAL) // EINVAL: this file system does not sync folders
        return SystemError("cannot flush folder", folder, errno);
    return Ok{};
}

} // namespace

Status WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, mode_t mode) {
    // A bare name such as "config.xml" has an empty parent, so "." is used. The temporary file
    // shares the target's folder because rename cannot move a file between file systems.
    std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    // For "/a/b.txt" the template is "/a/.b.txt.XXXXXX". mkostemp replaces the six X's in place,
    // which is why a writable std::string is kept rather than a path.
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return SystemError("cannot create a temporary file in", folder, errno);

    int error = WriteAll(fd, bytes);
    // mkostemp creates the file with mode 0600, so fchmod runs before the rename and the target
    // never appears with the wrong mode. fsync puts the bytes on disk before the name points at
    // them.
    if (error == 0 && (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0))
        error = errno;
    // close is attempted even after an earlier failure, so the descriptor is released. Its error
    // is kept only when nothing failed before, so the first failure is the one reported.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return SystemError("cannot write", file, error);
    }
    // An error here is reported even though the target already holds the new contents.
    return SyncFolder(folder);
}

Expected<std::string> ReadWholeFile(const std::filesystem::path& file) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return SystemError("cannot open", file, errno);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SystemError("cannot read", file, errno);
        if (n == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace plat
