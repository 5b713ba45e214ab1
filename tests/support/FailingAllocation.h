#pragma once

// A program that links failing_allocation gets a global operator new that
// can be made to fail on purpose: one allocation at a chosen count, so that
// every allocation of an operation can be made to fail in turn. It counts
// what it hands out, so a test can tell what an operation kept.

namespace testing_support {

// Within its scope, the allocation after `succeeding` ones throws
// std::bad_alloc; the later ones succeed again. Scopes do not nest.
class AllocationFailure {
public:
    explicit AllocationFailure(long succeeding) noexcept;
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;
    ~AllocationFailure();
};

// Blocks handed out and not yet given back.
long LiveAllocations() noexcept;

}  // namespace testing_support
