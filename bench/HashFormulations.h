#pragma once

#include <cstdint>
#include <string_view>

namespace bench {

// The formulations ElfHash is compared with, written from their published
// descriptions. Kept out of line, as ElfHash is, so that all three pay the
// same call.

// The System V ABI's loop as printed there.
std::uint32_t AbiLoopHash(std::string_view text) noexcept;

// The fastest well-known variant: fold at every step without a test, clear
// the top nibble once after the loop.
std::uint32_t FoldEveryStepHash(std::string_view text) noexcept;

}  // namespace bench
