/*
 * Gathers bytes in one fixed buffer and hands them to write() when it cannot take more or the
 * caller flushes; destruction writes nothing, so the last bytes need a Flush().
 */
#include "codes/Output.h"

#include "hashcodes/Error.h"
#include "hashcodes/RetryAfterSignal.h"
#include "hashcodes/SystemMessage.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <unistd.h>

namespace codes {

Output::Output(int fd) : fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(bufferBytes)) {}

char* Output::RoomAfterFlush()
{
    Flush();
    return buffer_.get();
}

void Output::Append(std::string_view bytes)
{
    if (bytes.size() > bufferBytes - size_) {
        // What was gathered goes first, so the bytes leave in the order given.
        Flush();
        if (bytes.size() >= bufferBytes) {
            Write(bytes);
            return;
        }
    }
    Commit(std::copy(bytes.begin(), bytes.end(), buffer_.get() + size_));
}

void Output::Flush()
{
    Write({buffer_.get(), size_});
    size_ = 0;
}

void Output::Write(std::string_view bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t result =
            hashcodes::RetryAfterSignal([&] { return ::write(fd_, bytes.data() + written, bytes.size() - written); });
        if (result < 0) {
            throw hashcodes::Error("write error: " + hashcodes::SystemMessage(errno));
        }
        // write() may take only a part, say 4096 of 65536 bytes; the next round goes on from
        // there.
        written += static_cast<std::size_t>(result);
    }
}

}  // namespace codes
