#include "FifoReader.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testing_support {

FifoReader::FifoReader(const std::filesystem::path& fifo, Then then)
{
    // Without blocking: there is no writer yet.
    fd_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        return;
    }
    ::fcntl(fd_, F_SETPIPE_SZ, static_cast<int>(::sysconf(_SC_PAGESIZE)));
    thread_ = std::thread([this, then] { Read(then); });
}

FifoReader::~FifoReader()
{
    (void)Finish();
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string FifoReader::Finish()
{
    writerDone_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    return received_;
}

void FifoReader::Read(Then then)
{
    int queued = 0;
    while (!writerDone_ && (::ioctl(fd_, FIONREAD, &queued) != 0 || queued == 0)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (then == Then::Leave) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // From here a read waits for the writer; it ends when the writer has
    // closed (or, if none ever came, at once).
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got > 0) {
            received_.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return;
        }
    }
}

}  // namespace testing_support
