#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace codes {

// The texts of the lines read from a file descriptor, in pieces as they
// come. A line ends at a line feed (LF), at a carriage return (CR), or at a
// CR followed by a LF, which is one line end: so LF, CR LF and CR files all
// read as the same lines, and a line break pasted into Tavrenne's edit box
// ends its line there too. Any other CR or LF ends a line of its own, so
// "a\r\r\nb" is "a", the empty text and "b". A last line without a line end
// counts; the input's end after a line end is no line. A line's text is
// handed out once its end is read, without waiting for what follows a CR.
// A line longer than the buffer is handed out in pieces, each a buffer
// full, so the reader's memory is the same whatever the input. A failed
// read throws Error("read error: <system text>").
class LineReader {
public:
    // A line's text, or a piece of it: the last piece has ends set.
    struct Piece {
        std::string_view bytes;
        bool ends;
    };

    // beforeRead runs before each read, which may wait for input, so that
    // what came of the lines so far can go out first.
    LineReader(int fd, std::function<void()> beforeRead);

    // The next line's text or the next piece of it, valid until the next
    // call; none at the end. Inline: it runs once a line, and most lines
    // are in the buffer already.
    std::optional<Piece> Next()
    {
        char* const begin = buffer_.get();
        if (lineFeedMayFollow_ && start_ < filled_) {
            lineFeedMayFollow_ = false;
            if (begin[start_] == '\n') {
                start_ = scanned_ = start_ + 1;
            }
        }
        const char* const end = FindLineEnd();
        if (end == nullptr) {
            return NextAfterReading();
        }
        const std::string_view line(begin + start_, static_cast<std::size_t>(end - begin) - start_);
        start_ = scanned_ = static_cast<std::size_t>(end - begin) + 1;
        lineFeedMayFollow_ = *end == '\r';
        inLine_ = false;
        return Piece{line, true};
    }

private:
    // The first CR or LF at or after scanned_, or null when the buffer has
    // none. Where the next LF lies is kept, so that lines ended by CR alone
    // do not each search the rest of the buffer for one.
    const char* FindLineEnd() noexcept
    {
        char* const begin = buffer_.get();
        if (lineFeed_ < scanned_ || lineFeed_ > filled_) {
            const void* found = std::memchr(begin + scanned_, '\n', filled_ - scanned_);
            lineFeed_ = found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - begin) : filled_;
        }
        const void* carriageReturn = std::memchr(begin + scanned_, '\r', lineFeed_ - scanned_);
        if (carriageReturn != nullptr) {
            return static_cast<const char*>(carriageReturn);
        }
        return lineFeed_ < filled_ ? begin + lineFeed_ : nullptr;
    }

    // Next() when the buffer holds no whole line.
    std::optional<Piece> NextAfterReading();

    // Reads more after what the buffer holds; false at the end of the input.
    bool Fill();

    static constexpr std::size_t unknown = static_cast<std::size_t>(-1);

    int fd_;
    std::function<void()> beforeRead_;
    std::unique_ptr<char[]> buffer_;
    std::size_t start_ = 0;    // where the next line starts
    std::size_t scanned_ = 0;  // up to where it is known to hold no line end
    // The first LF at or after scanned_, or filled_ when there is none;
    // past filled_ when not yet looked for.
    std::size_t lineFeed_ = unknown;
    std::size_t filled_ = 0;
    bool lineFeedMayFollow_ = false;  // the last line ended in a CR
    bool inLine_ = false;             // the last piece was not a line's last
    bool ended_ = false;
};

}  // namespace codes
