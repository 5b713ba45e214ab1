#pragma once

namespace ui {

// Memory held back for the toolkit. Qt's widgets are not written to survive
// an allocation that fails in their middle: they are left half changed, and
// crash later. So while a Guard lives, an allocation that fails gets the
// reserve handed back to the allocator and is tried again. The program's
// own code that reports running out of memory cleanly runs Unguarded.
// Nothing is written to the reserve, so the system backs next to none of it
// with memory while it is held.
class AllocationReserve {
public:
    // Takes the reserve again if it was handed back; throws std::bad_alloc
    // when it cannot.
    static void Replenish();

    class Guard {
    public:
        Guard() noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();

    private:
        void (*previous_)();
    };

    // Inside a Guard: allocations fail as they would without one.
    class Unguarded {
    public:
        Unguarded() noexcept;
        Unguarded(const Unguarded&) = delete;
        Unguarded& operator=(const Unguarded&) = delete;
        ~Unguarded();

    private:
        void (*previous_)();
    };

private:
    static void HandOver();
};

}  // namespace ui
