#include "ui/TextPrefix.h"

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

}  // namespace ui
