#pragma once

#include "hashcodes/CodeList.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace hashcodes {

// The first line at or after index `from` that starts with prefix, ASCII
// letters compared without case, going on from the top past the last line;
// none when no line does. The lines that start with a prefix stand together
// in the list's order, so they are found by binary search: the cost grows
// with the logarithm of the number of lines and the prefix's length, never
// with the lines' lengths.
std::optional<std::size_t> NextLineStartingWith(const CodeList& list, std::string_view prefix, std::size_t from);

// Where a line added to the list goes: after every line equal to it, at the
// first line that it precedes. Found by binary search, as above.
std::size_t PlaceAfterEqualLines(const CodeList& list, std::string_view line);

}  // namespace hashcodes
