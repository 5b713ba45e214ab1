#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hashcodes {

// The symbol hash of the System V ABI's ELF object file format, over the
// text's bytes taken as unsigned values. The result is always below 2^28.
std::uint32_t ElfHash(std::string_view text) noexcept;

// The ElfHash of a text that comes in pieces, too long to be held whole:
// after Add() of each piece in turn, Code() is the ElfHash of them all, one
// after the other.
class ElfHasher {
public:
    void Add(std::string_view piece) noexcept;
    std::uint32_t Code() const noexcept;

private:
    std::uint32_t unfolded_ = 0;  // the steps so far, their last fold not yet done
};

// The text, " = $" and its ElfHash as eight upper-case hexadecimal digits.
std::string CodeLine(std::string_view text);

// How long the code line of a text of this size is: " = $" and the digits
// add twelve bytes.
constexpr std::size_t CodeLineSize(std::size_t textSize) noexcept
{
    return textSize + 12;
}

// Writes the text's code line at out, which has room for
// CodeLineSize(text.size()) bytes, and returns the end of it: for writers
// that put many lines into one buffer without a string for each.
char* WriteCodeLine(std::string_view text, char* out) noexcept;

// Writes what a code line has after its text, " = $" and the code's eight
// digits, at out (room for CodeLineSize(0) bytes), and returns the end of
// it: for writers that have the text's code already, or the text elsewhere.
char* WriteCodeSuffix(std::uint32_t code, char* out) noexcept;

// A code line's two parts: the text, and " = $" with the eight digits. A
// line that does not end so is all text, with no code.
struct CodeLineParts {
    std::string_view text;
    std::string_view code;
};
CodeLineParts SplitCodeLine(std::string_view line) noexcept;

// The text with "a" to "z" turned into "A" to "Z"; every other byte,
// 0x80 and above included, is kept. No locale is consulted.
std::string AsciiUpper(std::string_view text);

}  // namespace hashcodes
