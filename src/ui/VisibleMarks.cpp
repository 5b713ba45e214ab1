/*
 * Turns a code point into the short mark drawn in its place, or into an empty view where it needs
 * none. The two runs of controls are looked up in tables by position, the scattered rest in a
 * switch. The views point at string literals, so they stay valid for the whole run.
 */
#include "ui/VisibleMarks.h"

#include <array>

namespace ui {

namespace {

// Indexed by the code point itself, so the order is the mapping: 0x09 finds TAB.
constexpr std::array<std::string_view, 32> c0Controls = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",  "VT",  "FF", "CR", "SO", "SI",
    "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS", "GS", "RS", "US",
};

constexpr std::array<std::string_view, 32> c1Controls = {
    "PAD", "HOP", "BPH", "NBH", "IND", "NEL", "SSA", "ESA", "HTS", "HTJ", "VTS", "PLD", "PLU", "RI",  "SS2", "SS3",
    "DCS", "PU1", "PU2", "STS", "CCH", "MW",  "SPA", "EPA", "SOS", "SGC", "SCI", "CSI", "ST",  "OSC", "PM",  "APC",
};

}  // namespace

std::string_view VisibleMark(char32_t character) noexcept
{
    if (character < 0x20) {
        return c0Controls[character];
    }
    // The range check keeps the index within the 32 entries: 0x85 - 0x80 = 5 gives NEL, and 0xA0
    // is already past the table.
    if (character >= 0x80 && character < 0xA0) {
        return c1Controls[character - 0x80];
    }
    switch (character) {
    case 0x7F:
        return "DEL";
    case 0xAD:
        return "SHY";
    case 0x61C:
        return "ALM";
    case 0x200B:
        return "ZWSP";
    case 0x200E:
        return "LRM";
    case 0x200F:
        return "RLM";
    case 0x2028:
        return "LSEP";
    case 0x2029:
        return "PSEP";
    case 0x202A:
        return "LRE";
    case 0x202B:
        return "RLE";
    case 0x202C:
        return "PDF";
    case 0x202D:
        return "LRO";
    case 0x202E:
        return "RLO";
    case 0x2060:
        return "WJ";
    case 0x2066:
        return "LRI";
    case 0x2067:
        return "RLI";
    case 0x2068:
        return "FSI";
    case 0x2069:
        return "PDI";
    case 0xFEFF:
        return "BOM";
    case 0xFFFC:
        return "OBJ";
    default:
        return {};
    }
}

}  // namespace ui
