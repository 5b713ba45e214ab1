#include "codes/LineReader.h"

#include "hashcodes/Error.h"
#include "hashcodes/RetryAfterSignal.h"
#include "hashcodes/SystemMessage.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>

#include <unistd.h>

namespace codes {

namespace {

// As a pipe gives it at most at a time; a file is read in as many pieces.
// A buffer grown for a long line is still read into this much at a time, so
// that it holds little past that line.
constexpr std::size_t readBytes = std::size_t{64} << 10;

char* Allocate(std::size_t bytes)
{
    auto* const allocated = static_cast<char*>(std::malloc(bytes));
    if (allocated == nullptr) {
        throw std::bad_alloc();
    }
    return allocated;
}

}  // namespace

LineReader::LineReader(int fd, std::function<void()> beforeRead)
    : fd_(fd), beforeRead_(std::move(beforeRead)), buffer_(Allocate(readBytes)), capacity_(readBytes)
{
}

std::optional<std::string_view> LineReader::NextAfterReading()
{
    scanned_ = filled_;
    if (!ended_ && Fill()) {
        return Next();
    }
    ended_ = true;
    if (start_ == filled_) {
        return std::nullopt;
    }
    const std::string_view last(buffer_.get() + start_, filled_ - start_);
    start_ = filled_;
    return last;
}

bool LineReader::Fill()
{
    // The start of a line that the buffer holds moves to the front; a line
    // that fills the whole buffer gets one twice the size.
    if (start_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + start_, filled_ - start_);
        filled_ -= start_;
        scanned_ -= start_;
        start_ = 0;
    } else if (filled_ == capacity_) {
        if (capacity_ > static_cast<std::size_t>(-1) / 2) {
            throw std::bad_alloc();
        }
        void* const larger = std::realloc(buffer_.get(), 2 * capacity_);
        if (larger == nullptr) {
            throw std::bad_alloc();
        }
        (void)buffer_.release();
        buffer_.reset(static_cast<char*>(larger));
        capacity_ *= 2;
    }
    lineFeed_ = unknown;
    beforeRead_();
    const std::size_t room = std::min(capacity_ - filled_, readBytes);
    const ssize_t result =
        hashcodes::RetryAfterSignal([&] { return ::read(fd_, buffer_.get() + filled_, room); });
    if (result < 0) {
        throw hashcodes::Error("read error: " + hashcodes::SystemMessage(errno));
    }
    filled_ += static_cast<std::size_t>(result);
    return result > 0;
}

}  // namespace codes
