#include "codes/LineReader.h"

#include "hashcodes/Error.h"
#include "hashcodes/RetryAfterSignal.h"
#include "hashcodes/SystemMessage.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <unistd.h>

namespace codes {

namespace {

// As a pipe gives it at most at a time; a file is read in as many pieces.
constexpr std::size_t bufferBytes = std::size_t{64} << 10;

}  // namespace

LineReader::LineReader(int fd, std::function<void()> beforeRead)
    : fd_(fd),
      beforeRead_(std::move(beforeRead)),
      buffer_(std::make_unique_for_overwrite<char[]>(bufferBytes)),
      capacity_(bufferBytes)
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
        auto larger = std::make_unique_for_overwrite<char[]>(2 * capacity_);
        std::copy_n(buffer_.get(), filled_, larger.get());
        buffer_ = std::move(larger);
        capacity_ *= 2;
    }
    beforeRead_();
    const ssize_t result =
        hashcodes::RetryAfterSignal([this] { return ::read(fd_, buffer_.get() + filled_, capacity_ - filled_); });
    if (result < 0) {
        throw hashcodes::Error("read error: " + hashcodes::SystemMessage(errno));
    }
    filled_ += static_cast<std::size_t>(result);
    return result > 0;
}

}  // namespace codes
