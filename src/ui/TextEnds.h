#pragma once

// A long text's two ends: a row, its tooltip and a screen reader are each
// given only a bounded start and end of a text that may be megabytes long.

#include <QChar>
#include <QString>

#include <cstddef>
#include <string_view>

namespace ui {

// What stands between the two ends of a text shown shortened.
constexpr QChar ellipsis = u'\u2026';

// Whether a byte continues a UTF-8 character rather than starts one.
constexpr bool isUtf8Continuation(char byte) noexcept
{
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// The first bytes of a UTF-8 text, at most `most` of them, cut before a
// character rather than inside one. Bytes that are not UTF-8 are cut where
// the count ends.
std::string_view utf8Prefix(std::string_view text, std::size_t most) noexcept;

// The last bytes, at most `most` of them, cut after a character rather than
// inside one; bytes that are not UTF-8 likewise.
std::string_view utf8Suffix(std::string_view text, std::size_t most) noexcept;

// The two ends of a UTF-8 text, as text. One of more than twice heldBytes is
// cut: its start is its utf8Prefix and its end its utf8Suffix of heldBytes.
// Any other is whole, and is its start and its end alike.
struct TextEnds {
    QString start;
    QString end;
    bool cut = false;
};
TextEnds endsOf(std::string_view text, std::size_t heldBytes);

}  // namespace ui
