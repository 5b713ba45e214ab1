#include "hashcodes/ElfHash.h"

#include <array>

namespace hashcodes {

std::uint32_t ElfHash(std::string_view text) noexcept
{
    // The ABI folds the top nibble into bits 4..7 and then clears it at every
    // step. Clearing can wait until the end: the next shift pushes those four
    // bits out before they can reach anything else, so only the fold has to
    // happen per byte.
    std::uint32_t hash = 0;
    for (const unsigned char byte : text) {
        hash = (hash << 4) + byte;
        const std::uint32_t topNibbleFoldedDown = (hash >> 24) & 0xF0U;
        hash ^= topNibbleFoldedDown;
    }
    return hash & 0x0FFFFFFFU;
}

std::string CodeLine(std::string_view text)
{
    static constexpr std::string_view separator = " = $";
    static constexpr std::array<char, 16> hexDigits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                    '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    constexpr std::size_t digitCount = 8;

    std::string line;
    line.reserve(text.size() + separator.size() + digitCount);
    line.append(text);
    line.append(separator);
    const std::uint32_t code = ElfHash(text);
    for (std::size_t digit = digitCount; digit-- > 0;) {
        line.push_back(hexDigits[(code >> (4 * digit)) & 0xFU]);
    }
    return line;
}

std::string AsciiUpper(std::string_view text)
{
    std::string upper(text);
    for (char& byte : upper) {
        if (byte >= 'a' && byte <= 'z') {
            byte = static_cast<char>(byte - ('a' - 'A'));
        }
    }
    return upper;
}

}  // namespace hashcodes
