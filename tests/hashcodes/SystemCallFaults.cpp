/*
 * Decides, for each wrapped system call, whether it reaches the system unchanged, altered or not
 * at all. A Scope loads its plans into one process-wide State, and every wrapper asks Next for its
 * step before acting. The wrapper then sets errno and returns -1, changes the request, or passes
 * it to the matching __real_ function. State has no lock, so a Scope must not begin or end while
 * another thread is in a wrapped call.
 */
#include "SystemCallFaults.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <map>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace faults {

namespace {

struct Script {
    std::vector<Step> first;
    std::size_t taken = 0;
    Step then;
};

struct State {
    bool active = false;
    std::map<Call, Script> scripts;
};

// Built on first use, so a wrapped call made during static initialisation finds it ready.
State& Faults()
{
    static State state;
    return state;
}

Step Next(Call call)
{
    State& state = Faults();
    if (!state.active) {
        return Real();
    }
    const auto found = state.scripts.find(call);
    if (found == state.scripts.end()) {
        return Real();
    }
    Script& script = found->second;
    // taken stops at the end of first, after which then repeats. With first {Short(10),
    // Fail(EINTR)} and then Short(7), calls get 10 bytes, EINTR, 7, 7 and so on.
    return script.taken < script.first.size() ? script.first[script.taken++] : script.then;
}

}  // namespace

Scope::Scope(std::vector<Plan> plans)
{
    State& state = Faults();
    state.scripts.clear();
    for (Plan& plan : plans) {
        // A later plan for the same call replaces the earlier one.
        state.scripts[plan.call] = {std::move(plan.first), 0, plan.then};
    }
    state.active = true;
}

Scope::~Scope()
{
    State& state = Faults();
    // This ends all plans, whichever Scope set them, so scopes cannot be nested.
    state.active = false;
    state.scripts.clear();
}

}  // namespace faults

using faults::Call;

// The names the linker gives the wrapped calls; reserved by the language
// for exactly such uses.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {

ssize_t __real_writev(int fd, const iovec* pieces, int count);
int __real_fsync(int fd);
int __real_close(int fd);
int __real_flock(int fd, int operation);
int __real_fallocate(int fd, int mode, off_t offset, off_t length);
int __real_ftruncate(int fd, off_t length);

ssize_t __wrap_writev(int fd, const iovec* pieces, int count)
{
    const faults::Step step = faults::Next(Call::Writev);
    if (step.before) {
        step.before();
    }
    if (step.error != 0) {
        errno = step.error;
        return -1;
    }
    if (step.nothing) {
        return 0;
    }
    // The first pieces, the last of them cut, up to the limit.
    std::array<iovec, IOV_MAX> shortened{};
    int kept = 0;
    std::size_t room = step.limit;
    // Pieces of 5 and 10 bytes under a limit of 8 become 5 and 3. An empty piece uses an entry but
    // no room.
    for (int i = 0; i < count && i < IOV_MAX && room > 0; ++i) {
        shortened[static_cast<std::size_t>(kept)] = {pieces[i].iov_base, std::min(pieces[i].iov_len, room)};
        room -= shortened[static_cast<std::size_t>(kept)].iov_len;
        ++kept;
    }
    return __real_writev(fd, shortened.data(), kept);
}

int __wrap_fsync(int fd)
{
    const faults::Step step = faults::Next(Call::Fsync);
    if (step.error != 0) {
        errno = step.error;
        return -1;
    }
    return __real_fsync(fd);
}

int __wrap_close(int fd)
{
    const faults::Step step = faults::Next(Call::Close);
    // The descriptor is released even when a failure is reported, so the caller must not close it
    // again.
    const int result = __real_close(fd);
    if (step.error != 0) {
        errno = step.error;
        return -1;
    }
    return result;
}

int __wrap_flock(int fd, int operation)
{
    const faults::Step step = faults::Next(Call::Flock);
    if (step.error != 0) {
        errno = step.error;
        return -1;
    }
    return __real_flock(fd, operation);
}

int __wrap_fallocate(int fd, int mode, off_t offset, off_t length)
{
    const faults::Step step = faults::Next(Call::Fallocate);
    if (step.error != 0) {
        // Fail leaves limit at its maximum, so nothing is reserved; Partly(8192, ENOSPC) on a
        // longer request reserves 8192 bytes.
        if (step.limit < static_cast<std::size_t>(length)) {
            (void)__real_fallocate(fd, mode, offset, static_cast<off_t>(step.limit));
        }
        // Set after the real call, which may change errno itself.
        errno = step.error;
        return -1;
    }
    return __real_fallocate(fd, mode, offset, length);
}

int __wrap_ftruncate(int fd, off_t length)
{
    const faults::Step step = faults::Next(Call::Ftruncate);
    if (step.error != 0) {
        errno = step.error;
        return -1;
    }
    return __real_ftruncate(fd, length);
}

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier)
