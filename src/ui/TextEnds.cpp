#include "ui/TextEnds.h"

namespace ui {

namespace {

bool IsContinuation(char byte) noexcept
{
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

}  // namespace

std::string_view Utf8Prefix(std::string_view text, std::size_t most) noexcept
{
    if (text.size() <= most) {
        return text;
    }
    // A character is at most four bytes: its first byte lies at most three
    // bytes before the cut.
    std::size_t cut = most;
    for (std::size_t back = 0; back < 3 && cut > 0 && IsContinuation(text[cut]); ++back) {
        --cut;
    }
    return text.substr(0, IsContinuation(text[cut]) ? most : cut);
}

std::string_view Utf8Suffix(std::string_view text, std::size_t most) noexcept
{
    if (text.size() <= most) {
        return text;
    }
    // The character the cut falls in starts at most three bytes before it;
    // the suffix starts after that character's last byte.
    std::size_t cut = text.size() - most;
    std::size_t first = cut;
    for (std::size_t back = 0; back < 3 && first > 0 && IsContinuation(text[first]); ++back) {
        --first;
    }
    if (IsContinuation(text[first])) {
        return text.substr(cut);
    }
    for (std::size_t forward = 0; forward < 3 && cut < text.size() && IsContinuation(text[cut]); ++forward) {
        ++cut;
    }
    return text.substr(cut);
}

}  // namespace ui
