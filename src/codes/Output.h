#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace codes {

// Bytes for a file descriptor, gathered in a buffer and written out in large
// pieces. A failed write throws Error("write error: <system text>"), so that
// a full disk is never taken for success. A reader that goes away from a
// pipe ends the program by SIGPIPE, unless that signal is ignored, when it
// is such an error too.
class Output {
public:
    // How much Room() can give at most.
    static constexpr std::size_t bufferBytes = std::size_t{64} << 10;

    explicit Output(int fd);

    // Room for size bytes (at most bufferBytes) after what is gathered;
    // Commit(end) once they are written there.
    char* Room(std::size_t size) { return bufferBytes - size_ >= size ? buffer_.get() + size_ : RoomAfterFlush(); }
    void Commit(char* end) noexcept { size_ = static_cast<std::size_t>(end - buffer_.get()); }

    // Bytes of any length: what the buffer cannot hold goes out as it is,
    // without a copy.
    void Append(std::string_view bytes);

    // Writes out what is gathered.
    void Flush();

private:
    char* RoomAfterFlush();
    void Write(std::string_view bytes);

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
};

}  // namespace codes
