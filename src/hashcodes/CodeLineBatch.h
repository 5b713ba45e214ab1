#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace hashcodes {

// The code lines of many texts at once, sorted once in the list's order and
// written as the list's file: what tavrenne-codes holds for --sort and
// --save, where every text comes before any line goes out. Each line is
// kept as the file has it, followed by CR LF, in blocks as the code list's,
// so that saving writes the lines where they lie, through SaveFile as
// CodeList::SaveCodeLines does, with no copy and no list to put them in.
class CodeLineBatch {
public:
    // Adds the code line of a text whose ElfHash is code. The text holds no
    // line break (CR or LF), as no line of the list's file can. After
    // AddPart, the text is the last part of the one the parts began, and
    // code that whole text's. Throws std::bad_alloc, and the lines are then
    // as they were.
    void Add(std::string_view text, std::uint32_t code);

    // A part of a text too long to be had whole at once, each in turn;
    // Add() ends it. The text is held once, as it grows, and its code line
    // is made where it lies. Throws std::bad_alloc, and what the parts so
    // far made is then as it was.
    void AddPart(std::string_view part);

    // Forgets the parts of a text that is not to be added after all.
    void DropParts() noexcept;

    // Forgets every line, and gives back their memory.
    void Clear() noexcept;

    // Puts the lines in the order of LinePrecedes (SortLines). Throws
    // std::bad_alloc, and the lines are then in some order.
    void Sort();

    // The code lines, without their line ends, in the order they stand.
    std::span<const std::string_view> Lines() const noexcept { return lines_; }

    // Writes the lines in the order they stand, each followed by CR LF, to
    // exactly this path, as SaveCodeLines writes a list, and throws as it
    // does: lines that lie one after another in memory as they stand (as
    // lines added in the list's order do) go out as one piece, so a list
    // that came sorted is written in the list's blocks. The lines do not
    // change.
    void Save(const std::filesystem::path& path);

private:
    struct Free {
        void operator()(char* bytes) const noexcept;
    };
    using Block = std::unique_ptr<char, Free>;

    // Room for this much of the text that the parts make.
    void GrowPartsTo(std::size_t size);

    std::vector<Block> blocks_;
    char* free_ = nullptr;  // where the block being filled has room
    std::size_t room_ = 0;  // how much
    // The text that the parts make, in a block of its own, grown by
    // realloc, which moves a large block's pages rather than copying them.
    Block parts_;
    std::size_t partsSize_ = 0;
    std::size_t partsCapacity_ = 0;
    std::vector<std::string_view> lines_;
};

}  // namespace hashcodes
