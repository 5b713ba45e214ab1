#pragma once

// A program that links failing_allocation gets a global operator new that
// can be made to fail on purpose: one allocation at a chosen count, so that
// every allocation of an operation can be made to fail in turn. It counts
// what it hands out, so a test can tell what an operation kept.

namespace testing_support {

// Within its scope, the allocation after `succeeding` ones fails: it throws
// std::bad_alloc, unless a new-handler makes room for it to be tried again.
// The later ones succeed again. Scopes do not nest.
class AllocationFailure {
public:
    explicit AllocationFailure(long succeeding) noexcept;
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;
    ~AllocationFailure();

    // Whether the last scope's allocation did fail: false when that scope
    // made fewer allocations.
    static bool Happened() noexcept;
};

// Blocks handed out and not yet given back.
long LiveAllocations() noexcept;
// Blocks handed out since the program started.
long AllocationsMade() noexcept;

}  // namespace testing_support
