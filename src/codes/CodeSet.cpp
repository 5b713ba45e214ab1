#include "codes/CodeSet.h"

#include <algorithm>
#include <bit>

namespace codes {

CodeSet::CodeSet(std::span<const std::uint32_t> codes)
{
    const std::size_t size = std::bit_ceil(std::max<std::size_t>(2 * codes.size(), 2));
    slots_ = std::make_unique_for_overwrite<std::uint32_t[]>(size);
    std::fill_n(slots_.get(), size, empty);
    mask_ = size - 1;
    // The slot is taken from the product's top bits, which mix all of the code's.
    shift_ = 32U - static_cast<unsigned>(std::countr_zero(size));
    for (const std::uint32_t code : codes) {
        std::size_t slot = SlotOf(code);
        while (slots_[slot] != empty && slots_[slot] != code) {
            slot = (slot + 1) & mask_;
        }
        slots_[slot] = code;
    }
}

}  // namespace codes
