#pragma once

#include <cstddef>

namespace testing_support {

// Whether this build runs under AddressSanitizer, which reserves far more
// address space than any limit that would make allocations fail.
constexpr bool kAddressSanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

// The process's address space in use now, in bytes.
std::size_t AddressSpaceInUse();

// Sets the soft limit on the address space to what is in use now plus
// headroom bytes. False if the system refused.
bool LimitAddressSpace(std::size_t headroom);

// Puts back the soft limit that was in force when it was made.
class AddressSpaceLimitRestorer {
public:
    AddressSpaceLimitRestorer();
    AddressSpaceLimitRestorer(const AddressSpaceLimitRestorer&) = delete;
    AddressSpaceLimitRestorer& operator=(const AddressSpaceLimitRestorer&) = delete;
    ~AddressSpaceLimitRestorer();

private:
    unsigned long long softLimit_ = 0;
};

}  // namespace testing_support
