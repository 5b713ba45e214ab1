#pragma once

#include <cerrno>

namespace hashcodes {

// Calls a system call until a signal no longer interrupts it, and returns
// its last result: every call that may fail with EINTR goes through here, so
// that no retry loop is written twice. The calls it serves fail with -1.
template <typename Call>
auto RetryAfterSignal(Call call) -> decltype(call())
{
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR) {
            return result;
        }
    }
}

}  // namespace hashcodes
