#pragma once

#include <cstddef>
#include <string_view>

namespace ui {

// The first bytes of a UTF-8 text, at most `most` of them, cut before a
// character rather than inside one. Bytes that are not UTF-8 are cut where
// the count ends.
std::string_view Utf8Prefix(std::string_view text, std::size_t most) noexcept;

// The last bytes, at most `most` of them, cut after a character rather than
// inside one; bytes that are not UTF-8 likewise.
std::string_view Utf8Suffix(std::string_view text, std::size_t most) noexcept;

}  // namespace ui
