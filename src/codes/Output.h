#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace codes {

// Bytes for a file descriptor, gathered in a buffer and written out in large
// pieces. A failed write throws Error("write error: <system text>"), so that
// a closed pipe or a full disk is never taken for success.
class Output {
public:
    explicit Output(int fd);

    // Room for size bytes after what is gathered; Commit(end) once they are
    // written there. The buffer grows for what it could not hold at all.
    char* Room(std::size_t size) { return capacity_ - size_ >= size ? buffer_.get() + size_ : RoomAfterFlush(size); }
    void Commit(char* end) noexcept { size_ = static_cast<std::size_t>(end - buffer_.get()); }

    void Append(std::string_view bytes);

    // Writes out what is gathered.
    void Flush();

private:
    char* RoomAfterFlush(std::size_t size);

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    std::size_t capacity_;
};

}  // namespace codes
