#pragma once

#include <string_view>

namespace hashcodes {

// The order of the code list: bytes compared as unsigned values, with the
// ASCII letters folded to lower case, so "apple" comes before "Banana" and
// punctuation such as "_" before the letters. Lines equal under folding are
// ordered by their plain bytes, so "ABC" comes before "abc".
bool LinePrecedes(std::string_view left, std::string_view right) noexcept;

}  // namespace hashcodes
