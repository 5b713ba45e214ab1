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
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

// The message the user reads, with the system's reason beside it for a
// caller that shows more.
Error StreamWriteError(int reason)
{
    return Error("Stream write error", reason);
}

// Owns an open descriptor; Close() reports what the destructor would hide.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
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

// Takes the locks that keep other openers out: flock's, which programs that
// lock whole files take, and an open file description lock, which conflicts
// with the byte-range locks of lockf and fcntl. A lock that another opener
// holds refuses the file as busy; where the file system has no locks of a
// kind at all (some NFS and FUSE mounts), it is written without that one.
void Lock(int fd, const std::filesystem::path& path)
{
    const auto noLocks = [](int error) {
        // EINVAL: a kernel without open file description locks.
        bool none = error == ENOLCK || error == EOPNOTSUPP || error == EINVAL;
#if ENOTSUP != EOPNOTSUPP  // one code on Linux, two on some systems
        none = none || error == ENOTSUP;
#endif
        return none;
    };
    const auto refuse = [&](int error) {
        if (error == EWOULDBLOCK || error == EAGAIN || error == EACCES) {
            throw CannotCreate(path, EBUSY);
        }
        if (!noLocks(error)) {
            throw CannotCreate(path, error);
        }
    };
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        refuse(errno);
    }
    struct flock wholeFile = {};
    wholeFile.l_type = F_WRLCK;
    wholeFile.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &wholeFile) != 0) {
        refuse(errno);
    }
}

// Writes the pieces in order, a batch of them per call: one call per piece
// would cost the file system's per-write bookkeeping hundreds of times over.
// Returns how many bytes went out: all of them, unless a write failed, whose
// errno is then in error (0 for a write that wrote nothing).
std::size_t WriteAll(int fd, std::span<const std::string_view> pieces, int& error)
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
            error = result < 0 ? errno : 0;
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

bool NoRoom(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// Sets aside the room for length bytes in the file, past its end and
// without changing its size or its bytes. Returns 0, or the errno of the
// refusal.
int Reserve(int fd, std::size_t length)
{
    const int result =
        RetryAfterSignal([&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)); });
    return result == 0 ? 0 : errno;
}

std::size_t OwnBytes(const struct stat& status)
{
    // st_blocks counts 512-byte units, whatever the file system's block.
    return static_cast<std::size_t>(status.st_blocks) * 512;
}

// Whether the disk and the quota can take the text once the file is cut,
// asked before anything changes; a save that cannot fit is refused here,
// with the file as it was. Where the file system reserves room, a
// reservation is the question: one over the blocks that the file already
// has counts them as room (a copy-on-write file system sets nothing aside
// for them, but gets them back at the cut), and where it is refused on a
// full disk although they hold the text (XFS asks room for its own
// bookkeeping), those blocks are the answer. Where it cannot reserve
// (FUSE, NFS 3), the free room that it says it has is compared. Returns
// whether the file system reserves room.
bool CheckRoom(int fd, const struct stat& before, std::size_t length, const std::filesystem::path& path)
{
    if (length == 0) {
        return true;
    }
    const int error = Reserve(fd, length);
    if (error == 0) {
        return true;
    }
    if (CannotReserve(error)) {
        struct statvfs disk = {};
        // A file system that tells nothing of its size (no blocks) is
        // written as it is.
        if (::fstatvfs(fd, &disk) == 0 && disk.f_blocks > 0) {
            const auto free = static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize;
            if (free + OwnBytes(before) < length) {
                throw CannotCreate(path, ENOSPC);
            }
        }
        return false;
    }
    // What a reservation that failed part way got past the end (ext4 keeps
    // it) is given back by a cut at the file's own length, and the times
    // that it and the refused reservation changed (XFS's) are put back.
    struct stat after = {};
    if (::fstat(fd, &after) == 0 && after.st_blocks > before.st_blocks) {
        // Where the cut fails, the room stays the file's until its next save.
        [[maybe_unused]] const int givenBack = ::ftruncate(fd, before.st_size);
    }
    const std::array<timespec, 2> times = {timespec{0, UTIME_OMIT}, before.st_mtim};
    (void)::futimens(fd, times.data());
    if (NoRoom(error) && OwnBytes(before) >= length) {
        return true;
    }
    throw CannotCreate(path, error);
}

// Empties the file for the text, which is written from its start: a save
// that stops part way then leaves the start of the new list, never the new
// list's start before the old one's end. Only a file that has a length is
// cut: some file systems (fusefat) refuse a cut to the length a file has.
void Empty(int fd, const std::filesystem::path& path)
{
    if (RetryAfterSignal([&] { return ::ftruncate(fd, 0); }) != 0) {
        throw CannotCreate(path, errno);
    }
}

// Reserves the room for the whole text in the emptied file, so that the
// writes cannot run out of it. The room the check found was the old
// file's: a file system that can use what a cut freed only once the cut is
// on the disk (btrfs frees extents at its next commit) gets the cut synced
// and is asked again. Throws
// Error("Stream write error") with the reason when the room is gone all
// the same (another program filled the disk since the check); the file is
// empty then.
void ReserveEmptied(int fd, std::size_t length)
{
    int error = Reserve(fd, length);
    if (NoRoom(error) && RetryAfterSignal([&] { return ::fsync(fd); }) == 0) {
        error = Reserve(fd, length);
    }
    if (error != 0 && !CannotReserve(error)) {
        throw StreamWriteError(error);
    }
}

// Write-back errors (an I/O error, a full disk on a file system that
// allocates late, a network file system) are reported here and nowhere else.
void Sync(int fd)
{
    if (RetryAfterSignal([&] { return ::fsync(fd); }) != 0) {
        throw StreamWriteError(errno);
    }
}

// A second descriptor of the same file, for the writes after a cut: a file
// system may refuse writes through the descriptor that cut it (fusefat:
// "wrote on an unlinked cluster"), and one opened afresh writes normally.
// The first keeps the locks. Where the file cannot be opened again (no
// /proc), the writes go through the first.
FileDescriptor Reopened(int fd)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return FileDescriptor(::open(self.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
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
    // without O_TRUNC: a file that someone else holds locked, or that has no
    // room for the text, must be left exactly as it is, so it is changed
    // only once the lock is ours and the room is known.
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
    FileDescriptor reopened(-1);
    bool reserves = false;
    if (regular) {
        reserves = CheckRoom(file.Get(), status, length, path);
        // A file that was empty keeps the check's reservation; one that was
        // cut lost it.
        if (status.st_size > 0) {
            Empty(file.Get(), path);
            if (reserves && length > 0) {
                ReserveEmptied(file.Get(), length);
            }
            reopened = Reopened(file.Get());
        }
    }
    const int target = reopened.Get() >= 0 ? reopened.Get() : file.Get();
    std::size_t written = 0;
    int writeError = 0;
    {
        const BrokenPipeGuard guard;
        written = WriteAll(target, pieces, writeError);
    }
    if (written < length) {
        // The room reserved past what was written goes back to the disk.
        if (regular && reserves) {
            // Where the cut fails, the room stays the file's until its next
            // save; the write's own failure is the one to report.
            [[maybe_unused]] const int givenBack = ::ftruncate(target, static_cast<off_t>(written));
        }
        throw StreamWriteError(writeError);
    }
    if (regular) {
        Sync(target);
    }
    // The locks go with the first descriptor, after the writes' one.
    const int closeError = reopened.Get() >= 0 ? reopened.Close() : 0;
    const int lockCloseError = file.Close();
    if (closeError != 0 || lockCloseError != 0) {
        throw StreamWriteError(closeError != 0 ? closeError : lockCloseError);
    }
}

}  // namespace hashcodes
