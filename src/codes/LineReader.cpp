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
    : fd_(fd), beforeRead_(std::move(beforeRead)), buffer_(std::make_unique_for_overwrite<char[]>(bufferBytes))
{
}

std::optional<LineReader::Piece> LineReader::NextAfterReading()
{
    scanned_ = filled_;
    // A buffer full of one line, and no end to it yet: what it holds goes
    // out, and the line goes on in the next piece.
    if (start_ == 0 && filled_ == bufferBytes) {
        start_ = scanned_ = filled_;
        inLine_ = true;
        return Piece{{buffer_.get(), filled_}, false};
    }
    if (!ended_ && Fill()) {
        return Next();
    }
    ended_ = true;
    // A last line without a line end counts, and so does the end of one
    // whose pieces went out before.
    if (start_ == filled_ && !inLine_) {
        return std::nullopt;
    }
    const std::string_view last(buffer_.get() + start_, filled_ - start_);
    start_ = filled_;
    inLine_ = false;
    return Piece{last, true};
}

bool LineReader::Fill()
{
    // What the buffer holds of a line moves to the front.
    std::memmove(buffer_.get(), buffer_.get() + start_, filled_ - start_);
    filled_ -= start_;
    scanned_ -= start_;
    start_ = 0;
    lineFeed_ = unknown;
    beforeRead_();
    const ssize_t result =
        hashcodes::RetryAfterSignal([this] { return ::read(fd_, buffer_.get() + filled_, bufferBytes - filled_); });
    if (result < 0) {
        throw hashcodes::Error("read error: " + hashcodes::SystemMessage(errno));
    }
    filled_ += static_cast<std::size_t>(result);
    return result > 0;
}

}  // namespace codes
