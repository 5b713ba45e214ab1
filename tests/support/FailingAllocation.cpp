#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

// How many allocations still succeed before one fails; negative: none fails.
long allocationsBeforeFailure = -1;
long liveAllocations = 0;

}  // namespace

void* operator new(std::size_t size)
{
    const bool failsNow = allocationsBeforeFailure == 0;
    if (allocationsBeforeFailure >= 0) {
        --allocationsBeforeFailure;
    }
    if (failsNow) {
        throw std::bad_alloc();
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    ++liveAllocations;
    return block;
}

// This operator new takes its blocks from malloc, so free is the match; the
// compiler cannot see that through the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept
{
    if (block != nullptr) {
        --liveAllocations;
        std::free(block);
    }
}
#pragma GCC diagnostic pop

void operator delete(void* block, std::size_t /*size*/) noexcept
{
    operator delete(block);
}

namespace testing_support {

AllocationFailure::AllocationFailure(long succeeding) noexcept
{
    allocationsBeforeFailure = succeeding;
}

AllocationFailure::~AllocationFailure()
{
    allocationsBeforeFailure = -1;
}

long LiveAllocations() noexcept
{
    return liveAllocations;
}

}  // namespace testing_support
