#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

// How many allocations still succeed before one fails; negative: none fails.
long allocationsBeforeFailure = -1;
bool failed = false;
long liveAllocations = 0;
long allocationsMade = 0;

}  // namespace

// As the standard's: an attempt that fails calls the new-handler, which may
// make memory available for another attempt, and throws without one.
void* operator new(std::size_t size)
{
    for (;;) {
        void* block = nullptr;
        const bool failsNow = allocationsBeforeFailure == 0;
        if (allocationsBeforeFailure >= 0) {
            --allocationsBeforeFailure;
        }
        if (failsNow) {
            failed = true;
        } else {
            block = std::malloc(size == 0 ? 1 : size);
        }
        if (block != nullptr) {
            ++liveAllocations;
            ++allocationsMade;
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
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
    failed = false;
    allocationsBeforeFailure = succeeding;
}

AllocationFailure::~AllocationFailure()
{
    allocationsBeforeFailure = -1;
}

bool AllocationFailure::Happened() noexcept
{
    return failed;
}

long LiveAllocations() noexcept
{
    return liveAllocations;
}

long AllocationsMade() noexcept
{
    return allocationsMade;
}

}  // namespace testing_support
