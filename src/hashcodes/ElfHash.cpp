#include "hashcodes/ElfHash.h"

#include "hashcodes/AsciiCase.h"

#include <algorithm>
#include <array>

namespace hashcodes {

namespace {

constexpr std::string_view separator = " = $";
constexpr std::array<char, 16> hexDigits{'0', '1', '2', '3', '4', '5', '6', '7',
                                         '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
constexpr std::size_t digitCount = 8;
static_assert(CodeLineSize(0) == separator.size() + digitCount);

bool IsHexDigit(char byte) noexcept
{
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'F');
}

}  // namespace

std::uint32_t ElfHash(std::string_view text) noexcept
{
    ElfHasher hasher;
    hasher.Add(text);
    return hasher.Code();
}

void ElfHasher::Add(std::string_view piece) noexcept
{
    // The ABI folds the top nibble into bits 4..7 and clears it at every
    // step. Clearing can wait until the end: the next shift pushes those four
    // bits out before they reach anything else. The fold can wait one step
    // too: shifted along with the rest, it lands in bits 8..11, so the next
    // step xors the top nibble there while shifting. Its shift and the main
    // shift then run side by side, and each byte costs four dependent
    // operations instead of five. The last step's fold is done at the end.
    std::uint32_t unfolded = unfolded_;
    for (const unsigned char byte : piece) {
        const std::uint32_t previousFold = (unfolded >> 20) & 0xF00U;
        unfolded = ((unfolded << 4) ^ previousFold) + byte;
    }
    unfolded_ = unfolded;
}

std::uint32_t ElfHasher::Code() const noexcept
{
    const std::uint32_t lastFold = (unfolded_ >> 24) & 0xF0U;
    return (unfolded_ ^ lastFold) & 0x0FFFFFFFU;
}

std::string CodeLine(std::string_view text)
{
    std::string line(CodeLineSize(text.size()), '\0');
    WriteCodeLine(text, line.data());
    return line;
}

char* WriteCodeLine(std::string_view text, char* out) noexcept
{
    return WriteCodeSuffix(ElfHash(text), std::copy(text.begin(), text.end(), out));
}

char* WriteCodeSuffix(std::uint32_t code, char* out) noexcept
{
    out = std::copy(separator.begin(), separator.end(), out);
    for (std::size_t digit = digitCount; digit-- > 0;) {
        *out++ = hexDigits[(code >> (4 * digit)) & 0xFU];
    }
    return out;
}

CodeLineParts SplitCodeLine(std::string_view line) noexcept
{
    constexpr std::size_t codeSize = separator.size() + digitCount;
    if (line.size() < codeSize) {
        return {line, {}};
    }
    const std::string_view code = line.substr(line.size() - codeSize);
    bool digits = true;
    for (const char byte : code.substr(separator.size())) {
        digits = digits && IsHexDigit(byte);
    }
    if (!digits || !code.starts_with(separator)) {
        return {line, {}};
    }
    return {line.substr(0, line.size() - codeSize), code};
}

std::string AsciiUpper(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpperByte);
    return upper;
}

}  // namespace hashcodes
