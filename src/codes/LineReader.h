#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace codes {

// The texts of the lines read from a file descriptor, in pieces as they
// come: a line feed ends a line, a carriage return just before it belongs to
// the line end, a last line without a line feed counts, and an empty line is
// the empty text. Memory grows with the longest line, never with the number
// of lines. A failed read throws Error("read error: <system text>").
class LineReader {
public:
    // beforeRead runs before each read, which may wait for input, so that
    // what came of the lines so far can go out first.
    LineReader(int fd, std::function<void()> beforeRead);

    // The next line's text, valid until the next call; none at the end.
    // Inline: it runs once a line, and most lines are in the buffer already.
    std::optional<std::string_view> Next()
    {
        char* const begin = buffer_.get();
        const auto* found = static_cast<const char*>(std::memchr(begin + scanned_, '\n', filled_ - scanned_));
        if (found == nullptr) {
            return NextAfterReading();
        }
        std::string_view line(begin + start_, static_cast<std::size_t>(found - begin) - start_);
        start_ = scanned_ = static_cast<std::size_t>(found - begin) + 1;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        return line;
    }

private:
    // Next() when the buffer holds no whole line.
    std::optional<std::string_view> NextAfterReading();

    // Reads more after what the buffer holds; false at the end of the input.
    bool Fill();

    int fd_;
    std::function<void()> beforeRead_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t start_ = 0;    // where the next line starts
    std::size_t scanned_ = 0;  // up to where it is known to hold no line feed
    std::size_t filled_ = 0;
    bool ended_ = false;
};

}  // namespace codes
