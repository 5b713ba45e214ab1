#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace hashcodes {

// The bytes of a list of lines, top to bottom, each followed by CR LF: the
// text of the list's file, held in blocks of at most a few ten thousand bytes.
// A block holds a run of consecutive lines, so putting a line in moves the
// bytes of one block and the entries after it, and the file is written from
// the blocks as they are. A line too long to share a block has one of its own.
class LineStore {
public:
    std::size_t Count() const noexcept { return entries_.size(); }

    // Throws std::out_of_range for an index at or past Count().
    std::string_view Line(std::size_t index) const;

    // Puts the line in at this index (at most Count()). Every allocation it
    // needs is made before any line changes: when one fails (std::bad_alloc,
    // or std::length_error past what the tables can hold) every line and
    // every byte of the text are as they were.
    void Insert(std::size_t index, std::string_view line);

    // Empties the store and gives back all its memory.
    void Clear() noexcept;

    // The whole text, in pieces that follow each other top to bottom.
    std::vector<std::string_view> Text() const;

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t capacity = 0;
        std::size_t lines = 0;
        bool shared = true;  // false: it holds one long line alone
    };

    // Where a line starts: its block and its offset in it. A line ends two
    // bytes (CR LF) before the next line of its block starts, or before its
    // block ends.
    struct Entry {
        std::uint32_t block;
        std::uint32_t offset;
    };

    void InsertAlone(std::size_t index, std::string_view line);
    void InsertShared(std::size_t index, std::string_view line);
    void Reserve(std::uint32_t block, std::size_t extra);
    void PutInto(std::uint32_t block, std::size_t index, std::string_view line) noexcept;
    void AddBlock(std::size_t index, std::string_view line, std::unique_ptr<char[]> bytes, std::size_t capacity,
                  bool shared) noexcept;
    std::uint32_t SplitAt(std::size_t first, std::size_t at, std::size_t extra);
    std::size_t FirstOfRun(std::size_t index) const noexcept;
    bool SharedBlockAt(std::size_t index, std::uint32_t& block) const noexcept;

    std::vector<Block> blocks_;
    std::vector<Entry> entries_;
};

}  // namespace hashcodes
