#include "hashcodes/SaveFile.h"

#include "hashcodes/Error.h"
#include "hashcodes/RetryAfterSignal.h"
#include "hashcodes/SystemMessage.h"

#include <array>
#include <cerrno>
#include <ctime>
#include <numeric>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace hashcodes {

namespace {

std::filesystem::path FullPath(const std::filesystem::path& path)
{
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return (absolute.empty() ? path : absolute).lexically_normal();
}

// The full path as the message shows it. A NUL byte would end the message
// where it stands, so it is spelled \0.
std::string ShownPath(const std::filesystem::path& path)
{
    const std::filesystem::path full = FullPath(path);
    std::string shown;
    for (const char ch : full.native()) {
        if (ch == '\0') {
            shown += "\\0";
        } else {
            shown += ch;
        }
    }
    return shown;
}

Error CannotCreate(const std::filesystem::path& path, int errorCode)
{
    return Error("Cannot create file \"" + ShownPath(path) + "\". " + SystemMessage(errorCode));
}

Error StreamWriteError()
{
    return Error("Stream write error");
}

// Owns an open descriptor; Close() reports what the destructor would hide.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    int Get() const noexcept { return fd_; }

    // Returns 0, or the errno of a failed close. The descriptor is gone
    // either way.
    int Close() noexcept
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// While it lives, a reader that goes away from a pipe makes writes fail with
// EPIPE instead of ending the program with SIGPIPE; a SIGPIPE raised
// meanwhile is taken back before the mask is restored.
class BrokenPipeGuard {
public:
    BrokenPipeGuard() noexcept
    {
        sigemptyset(&brokenPipe_);
        sigaddset(&brokenPipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe_, &previousMask_);
        sigset_t pending;
        sigpending(&pending);
        // One that was already waiting belongs to someone else.
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    BrokenPipeGuard(const BrokenPipeGuard&) = delete;
    BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;
    ~BrokenPipeGuard()
    {
        if (!alreadyPending_) {
            const timespec noWait{};
            while (sigtimedwait(&brokenPipe_, nullptr, &noWait) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
    }

private:
    sigset_t brokenPipe_{};
    sigset_t previousMask_{};
    bool alreadyPending_ = false;
};

// Takes the exclusive lock that keeps other openers out. Only a lock that
// another opener holds refuses the file; where the file system has no locks
// at all (some NFS and FUSE mounts), it is written without one.
void Lock(int fd, const std::filesystem::path& path)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return;
    }
    const int error = errno;
    bool noLocks = error == ENOLCK || error == EOPNOTSUPP;
#if ENOTSUP != EOPNOTSUPP  // one code on Linux, two on some systems
    noLocks = noLocks || error == ENOTSUP;
#endif
    if (!noLocks) {
        throw CannotCreate(path, error);
    }
}

// Writes the pieces in order, a batch of them per call: one call per piece
// would cost the file system's per-write bookkeeping hundreds of times over.
// Returns how many bytes went out: all of them, unless a write failed.
std::size_t WriteAll(int fd, std::span<const std::string_view> pieces)
{
    constexpr std::size_t batchSize = 256;
    std::size_t total = 0;
    std::size_t next = 0;     // the first piece not yet written in full
    std::size_t written = 0;  // how much of it is
    while (next < pieces.size()) {
        std::array<iovec, batchSize> batch{};
        std::size_t count = 0;
        for (std::size_t i = next; i < pieces.size() && count < batchSize; ++i) {
            const std::string_view rest = pieces[i].substr(i == next ? written : 0);
            if (!rest.empty()) {
                batch[count++] = {const_cast<char*>(rest.data()), rest.size()};
            }
        }
        if (count == 0) {
            break;
        }
        const ssize_t result = RetryAfterSignal([&] { return ::writev(fd, batch.data(), static_cast<int>(count)); });
        if (result <= 0) {
            break;
        }
        // Past what went out, which may end inside a piece.
        auto left = static_cast<std::size_t>(result);
        total += left;
        while (left > 0) {
            const std::size_t unwritten = pieces[next].size() - written;
            if (left < unwritten) {
                written += left;
                break;
            }
            left -= unwritten;
            ++next;
            written = 0;
        }
    }
    return total;
}

bool CannotReserve(int error)
{
    // EINVAL too: the call's own arguments are always valid here, so it is
    // a file system that takes no reservation of this kind.
    bool cannot = error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
#if ENOTSUP != EOPNOTSUPP  // one code on Linux, two on some systems
    cannot = cannot || error == ENOTSUP;
#endif
    return cannot;
}

// Sets aside the disk's room for the whole text in the file, past its end
// and without changing its size or its bytes, so that a disk or a quota that
// cannot take the text fails the save here, with the file as it was. The
// room stays the file's while the text goes over the old bytes, which is why
// the file is cut only after the write: cutting it first would give the
// room back. A file system or kernel that cannot reserve (NFS 3, FUSE, a
// sandbox that hides the call) is written without.
void ReserveRoom(int fd, const struct stat& before, std::size_t length, const std::filesystem::path& path)
{
    if (length == 0) {
        return;
    }
    const int result =
        RetryAfterSignal([&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)); });
    const int error = errno;
    if (result == 0 || CannotReserve(error)) {
        return;
    }
    // A reservation that fails part way may keep what it got past the end
    // (ext4 does), which would leave the disk full: cutting the file at its
    // own length gives that back, and its time of last change is put back.
    struct stat after = {};
    if (::fstat(fd, &after) == 0 && after.st_blocks > before.st_blocks && ::ftruncate(fd, before.st_size) == 0) {
        const std::array<timespec, 2> times = {timespec{0, UTIME_OMIT}, before.st_mtim};
        (void)::futimens(fd, times.data());
    }
    throw CannotCreate(path, error);
}

// The file ends where the text written ends: the old bytes past it go, and
// after a failed write it holds what was written and nothing of the old.
void CutAt(int fd, std::size_t length)
{
    if (RetryAfterSignal([&] { return ::ftruncate(fd, static_cast<off_t>(length)); }) != 0) {
        throw StreamWriteError();
    }
}

// Write-back errors (an I/O error, a full disk on a file system that
// allocates late, a network file system) are reported here and nowhere else.
void Sync(int fd)
{
    if (RetryAfterSignal([&] { return ::fsync(fd); }) != 0) {
        throw StreamWriteError();
    }
}

}  // namespace

void SaveFile(const std::filesystem::path& path, std::string_view contents)
{
    SaveFile(path, std::span<const std::string_view>(&contents, 1));
}

void SaveFile(const std::filesystem::path& path, std::span<const std::string_view> pieces)
{
    // The system reads a name up to its first NUL: the rest would be dropped
    // and another file replaced.
    if (path.native().find('\0') != std::string::npos) {
        throw CannotCreate(path, EINVAL);
    }
    // Opened for writing only, as a shell's > does: neither the lock nor the
    // writes need read access. Opened without blocking, so that a FIFO with
    // no reader fails with ENXIO instead of waiting for one. And opened
    // without O_TRUNC: a file that someone else holds locked must be left
    // exactly as it is, so it is changed only once the lock is ours.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (file.Get() < 0) {
        throw CannotCreate(path, errno);
    }
    // From here writes wait as usual: a pipe's reader sets the pace, rather
    // than a full pipe failing the save.
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        throw CannotCreate(path, errno);
    }
    Lock(file.Get(), path);
    // Only a regular file has room to reserve, a length to cut and pages to
    // sync; a device such as a terminal or /dev/full, or a pipe, is written
    // to as it is.
    struct stat status = {};
    if (::fstat(file.Get(), &status) != 0) {
        throw CannotCreate(path, errno);
    }
    const bool regular = S_ISREG(status.st_mode);
    const std::size_t length =
        std::accumulate(pieces.begin(), pieces.end(), std::size_t{0},
                        [](std::size_t sum, std::string_view piece) { return sum + piece.size(); });
    if (regular) {
        ReserveRoom(file.Get(), status, length, path);
    }
    std::size_t written = 0;
    {
        const BrokenPipeGuard guard;
        written = WriteAll(file.Get(), pieces);
    }
    if (regular) {
        CutAt(file.Get(), written);
    }
    if (written < length) {
        throw StreamWriteError();
    }
    if (regular) {
        Sync(file.Get());
    }
    if (file.Close() != 0) {
        throw StreamWriteError();
    }
}

}  // namespace hashcodes
