#pragma once

// The system calls that a save makes, each routed at link time (--wrap)
// through a wrapper that can make it fail, fall short or be interrupted, in
// the one test program linked so. Unplanned calls go to the system.

#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

namespace faults {

enum class Call { Writev, Fsync, Close, Flock, Fallocate, Ftruncate };

// What one call does instead of what the system would.
struct Step {
    // Fail with this errno without asking the system; a close really closes
    // first, as Linux does even when close fails.
    int error = 0;
    // writev: hand the system at most this many bytes (a short write).
    // fallocate, with an error: reserve this much of the room for real
    // first, as a file system that runs out part way does.
    std::size_t limit = std::numeric_limits<std::size_t>::max();
    // writev: write nothing and return 0.
    bool nothing = false;
    // writev: run this first, as another program that does something to
    // the disk meanwhile.
    std::function<void()> before{};
};

inline Step Fail(int error)
{
    return {.error = error};
}
inline Step Short(std::size_t limit)
{
    return {.limit = limit};
}
inline Step Partly(std::size_t limit, int error)
{
    return {.error = error, .limit = limit};
}
inline Step After(std::function<void()> before)
{
    return {.before = std::move(before)};
}
inline Step Nothing()
{
    return {.nothing = true};
}
inline Step Real()
{
    return {};
}

// The next calls of call take first's steps in turn, then then for good.
struct Plan {
    Call call;
    std::vector<Step> first;
    Step then;
};

// While it lives the plans are in force; it leaves every call to the
// system again when it goes.
class Scope {
public:
    explicit Scope(std::vector<Plan> plans);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();
};

}  // namespace faults
