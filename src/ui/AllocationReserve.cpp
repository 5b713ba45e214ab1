#include "ui/AllocationReserve.h"

#include <atomic>
#include <cstddef>
#include <new>

namespace ui {

namespace {

// Enough for the toolkit's bookkeeping of any one action many times over.
constexpr std::size_t reserveBytes = std::size_t{1} << 20;

// Taken on the UI thread and handed back by the new-handler, which runs on
// whichever thread's allocation failed.
std::atomic<void*> held{nullptr};

}  // namespace

void AllocationReserve::Replenish()
{
    if (held.load() == nullptr) {
        void* taken = ::operator new(reserveBytes);
        void* none = nullptr;
        if (!held.compare_exchange_strong(none, taken)) {
            ::operator delete(taken);
        }
    }
}

void AllocationReserve::HandOver()
{
    // Called by operator new when an allocation failed: once the reserve is
    // given back the allocation is tried again; with none left it fails.
    void* reserve = held.exchange(nullptr);
    if (reserve == nullptr) {
        throw std::bad_alloc();
    }
    ::operator delete(reserve);
}

AllocationReserve::Guard::Guard() noexcept : previous_(std::set_new_handler(&AllocationReserve::HandOver)) {}

AllocationReserve::Guard::~Guard()
{
    std::set_new_handler(previous_);
}

AllocationReserve::Unguarded::Unguarded() noexcept : previous_(std::set_new_handler(nullptr)) {}

AllocationReserve::Unguarded::~Unguarded()
{
    std::set_new_handler(previous_);
}

}  // namespace ui
