#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace codes {

// The codes --find looks for, asked once for every line: a table of them
// open to the code's own bits (open addressing, at most half full), so that
// one code or a hundred thousand cost the same few steps a line.
class CodeSet {
public:
    // Codes are ELF hashes, below 2^28; the same one may be given twice.
    explicit CodeSet(std::span<const std::uint32_t> codes);

    bool Contains(std::uint32_t code) const noexcept
    {
        for (std::size_t slot = SlotOf(code);; slot = (slot + 1) & mask_) {
            const std::uint32_t held = slots_[slot];
            if (held == code) {
                return true;
            }
            if (held == empty) {
                return false;
            }
        }
    }

private:
    // No ELF hash has its top bits set.
    static constexpr std::uint32_t empty = 0xFFFFFFFFU;

    // The code's bits mixed (Fibonacci hashing), as neighbouring names have
    // codes that differ in their low bits alone.
    std::size_t SlotOf(std::uint32_t code) const noexcept
    {
        return static_cast<std::size_t>((code * 0x9E3779B1U) >> shift_) & mask_;
    }

    std::unique_ptr<std::uint32_t[]> slots_;
    std::size_t mask_ = 0;
    unsigned shift_ = 0;
};

}  // namespace codes
