#include "hashcodes/LineOrder.h"

#include "hashcodes/AsciiCase.h"

#include <algorithm>

namespace hashcodes {

namespace {

unsigned char FoldedByte(char byte) noexcept
{
    return static_cast<unsigned char>(AsciiLowerByte(byte));
}

// How the bytes the two texts have in common compare with the ASCII letters
// folded: negative, zero or positive.
int CompareFoldedCommon(std::string_view left, std::string_view right) noexcept
{
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char a = FoldedByte(left[i]);
        const unsigned char b = FoldedByte(right[i]);
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    return 0;
}

}  // namespace

bool LinePrecedes(std::string_view left, std::string_view right) noexcept
{
    const int folded = CompareFoldedCommon(left, right);
    if (folded != 0) {
        return folded < 0;
    }
    if (left.size() != right.size()) {
        return left.size() < right.size();
    }
    // Equal but for case: plain byte order decides (std::string_view compares
    // its characters as unsigned char).
    return left < right;
}

void SortLines(std::span<std::string_view> lines) noexcept
{
    // Lines that neither precedes are the same bytes, so no sort can tell
    // equal lines apart, and the one that needs no extra memory does.
    std::sort(lines.begin(), lines.end(), LinePrecedes);
}

int CompareStart(std::string_view line, std::string_view prefix) noexcept
{
    const int folded = CompareFoldedCommon(line, prefix);
    if (folded != 0) {
        return folded;
    }
    // A line shorter than the prefix, and equal to its start, comes first.
    return line.size() < prefix.size() ? -1 : 0;
}

}  // namespace hashcodes
