#include "ui/TextEnds.h"

#include "ui/TextBytes.h"

namespace ui {

std::string_view utf8Prefix(std::string_view text, std::size_t most) noexcept
{
    if (text.size() <= most) {
        return text;
    }
    // A character is at most four bytes: its first byte lies at most three
    // bytes before the cut.
    std::size_t cut = most;
    for (std::size_t back = 0; back < 3 && cut > 0 && isUtf8Continuation(text[cut]); ++back) {
        --cut;
    }
    return text.substr(0, isUtf8Continuation(text[cut]) ? most : cut);
}

std::string_view utf8Suffix(std::string_view text, std::size_t most) noexcept
{
    if (text.size() <= most) {
        return text;
    }
    // The character the cut falls in starts at most three bytes before it;
    // the suffix starts after that character's last byte.
    std::size_t cut = text.size() - most;
    std::size_t first = cut;
    for (std::size_t back = 0; back < 3 && first > 0 && isUtf8Continuation(text[first]); ++back) {
        --first;
    }
    if (isUtf8Continuation(text[first])) {
        return text.substr(cut);
    }
    for (std::size_t forward = 0; forward < 3 && cut < text.size() && isUtf8Continuation(text[cut]); ++forward) {
        ++cut;
    }
    return text.substr(cut);
}

TextEnds endsOf(std::string_view text, std::size_t heldBytes)
{
    if (text.size() <= 2 * heldBytes) {
        const QString whole = fromBytes(text);
        return {whole, whole, false};
    }
    return {fromBytes(utf8Prefix(text, heldBytes)), fromBytes(utf8Suffix(text, heldBytes)), true};
}

}  // namespace ui
