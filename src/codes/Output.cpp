#include "codes/Output.h"

#include "hashcodes/Error.h"
#include "hashcodes/RetryAfterSignal.h"
#include "hashcodes/SystemMessage.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <unistd.h>

namespace codes {

namespace {

// Large enough that writing costs a few hundred calls per ten megabytes.
constexpr std::size_t bufferBytes = std::size_t{64} << 10;

}  // namespace

Output::Output(int fd) : fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(bufferBytes)), capacity_(bufferBytes)
{
}

char* Output::RoomAfterFlush(std::size_t size)
{
    Flush();
    if (capacity_ < size) {
        buffer_ = std::make_unique_for_overwrite<char[]>(size);
        capacity_ = size;
    }
    return buffer_.get();
}

void Output::Append(std::string_view bytes)
{
    Commit(std::copy(bytes.begin(), bytes.end(), Room(bytes.size())));
}

void Output::Flush()
{
    std::size_t written = 0;
    while (written < size_) {
        const ssize_t result =
            hashcodes::RetryAfterSignal([&] { return ::write(fd_, buffer_.get() + written, size_ - written); });
        if (result < 0) {
            throw hashcodes::Error("write error: " + hashcodes::SystemMessage(errno));
        }
        written += static_cast<std::size_t>(result);
    }
    size_ = 0;
}

}  // namespace codes
