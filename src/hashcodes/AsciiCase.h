#pragma once

namespace hashcodes {

// One byte in capitals, or in small letters: only "a" to "z" and "A" to "Z"
// change, whatever the locale; bytes of 0x80 and above never do.
constexpr char AsciiUpperByte(char byte) noexcept
{
    return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - ('a' - 'A')) : byte;
}

constexpr char AsciiLowerByte(char byte) noexcept
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : byte;
}

}  // namespace hashcodes
