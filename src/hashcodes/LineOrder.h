#pragma once

#include <span>
#include <string_view>

namespace hashcodes {

// The order of the code list: bytes compared as unsigned values, with the
// ASCII letters folded to lower case, so "apple" comes before "Banana" and
// punctuation such as "_" before the letters. Lines equal under folding are
// ordered by their plain bytes, so "ABC" comes before "abc".
bool LinePrecedes(std::string_view left, std::string_view right) noexcept;

// Puts the lines in the order of LinePrecedes, as the code list holds them.
// Lines that neither precedes are the same bytes, so no sort can tell equal
// lines apart. The work grows with the bytes that tell the lines apart, not
// with the prefixes they share, and the memory it takes with the number of
// lines, a byte each; throws std::bad_alloc when there is none.
void SortLines(std::span<std::string_view> lines);

// How the start of a line compares with a prefix under the same folding:
// negative when the line comes before every line that starts with it,
// positive when after them all, and zero when the line starts with it. In
// the order of LinePrecedes the lines that start with a prefix stand
// together.
int CompareStart(std::string_view line, std::string_view prefix) noexcept;

}  // namespace hashcodes
