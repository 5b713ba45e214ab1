#include "hashcodes/CodeListFile.h"

#include "hashcodes/Error.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace hashcodes {

namespace {

// The system's text for an error code, without the trailing spaces, control
// characters and full stops that would clash with the message around it.
std::string SystemMessage(int errorCode)
{
    std::string text = std::strerror(errorCode);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

std::filesystem::path FullPath(const std::filesystem::path& path)
{
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return (absolute.empty() ? path : absolute).lexically_normal();
}

Error CannotCreate(const std::filesystem::path& path, int errorCode)
{
    return Error("Cannot create file \"" + FullPath(path).string() + "\". " + SystemMessage(errorCode));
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

// Writes the pieces in order, a batch of them per call: one call per piece
// would cost the file system's per-write bookkeeping hundreds of times over.
void WriteAll(int fd, std::span<const std::string_view> pieces)
{
    constexpr std::size_t batchSize = 256;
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
            return;
        }
        const ssize_t result = ::writev(fd, batch.data(), static_cast<int>(count));
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            throw StreamWriteError();
        }
        // Past what went out, which may end inside a piece.
        auto left = static_cast<std::size_t>(result);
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
}

}  // namespace

void WriteCodeListFile(const std::filesystem::path& path, std::string_view contents)
{
    WriteCodeListFile(path, std::span<const std::string_view>(&contents, 1));
}

void WriteCodeListFile(const std::filesystem::path& path, std::span<const std::string_view> pieces)
{
    // Opened without O_TRUNC: a file that someone else holds locked must be
    // left exactly as it is, so it is emptied only once the lock is ours.
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (file.Get() < 0) {
        throw CannotCreate(path, errno);
    }
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
        throw CannotCreate(path, errno);
    }
    // Only a regular file has a length to cut; a device such as a terminal
    // or /dev/full is written to as it is.
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0 || (S_ISREG(status.st_mode) && ::ftruncate(file.Get(), 0) != 0)) {
        throw CannotCreate(path, errno);
    }
    WriteAll(file.Get(), pieces);
    if (file.Close() != 0) {
        throw StreamWriteError();
    }
}

}  // namespace hashcodes
