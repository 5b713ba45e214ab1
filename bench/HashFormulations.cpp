/*
 * Computes the same 28-bit hash in two ways: one clears the top nibble at each step, the other
 * lets the next shift push it out and masks once.
 */
#include "HashFormulations.h"

namespace bench {

std::uint32_t AbiLoopHash(std::string_view text) noexcept
{
    std::uint32_t h = 0;
    for (const unsigned char c : text) {
        h = (h << 4) + c;
        const std::uint32_t g = h & 0xF0000000U;
        if (g != 0) {
            h ^= g >> 24;
        }
        h &= ~g;
    }
    return h;
}

std::uint32_t FoldEveryStepHash(std::string_view text) noexcept
{
    std::uint32_t h = 0;
    for (const unsigned char c : text) {
        h = (h << 4) + c;
        h ^= (h >> 24) & 0xF0U;
    }
    return h & 0x0FFFFFFFU;
}

}  // namespace bench
