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
// kept as the file has it, followed by CR LF, in large blocks, so that
// saving writes the lines where they lie, a piece each, through SaveFile as
// CodeList::SaveCodeLines does, with no copy and no list to put them in.
class CodeLineBatch {
public:
    // Adds the code line of a text whose ElfHash is code. The text holds no
    // line break (CR or LF), as no line of the list's file can. Throws
    // std::bad_alloc, and the lines are then as they were.
    void Add(std::string_view text, std::uint32_t code);

    // Puts the lines in the order of LinePrecedes (SortLines). Throws
    // std::bad_alloc, and the lines are then in some order.
    void Sort();

    // The code lines, without their line ends, in the order they stand.
    std::span<const std::string_view> Lines() const noexcept { return lines_; }

    // Writes the lines in the order they stand, each followed by CR LF, to
    // exactly this path, as SaveCodeLines writes a list, and throws as it
    // does. The lines do not change.
    void Save(const std::filesystem::path& path);

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;  // where the block being filled has room
    std::size_t room_ = 0;  // how much
    std::vector<std::string_view> lines_;
};

}  // namespace hashcodes
