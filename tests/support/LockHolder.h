#pragma once

#include <filesystem>

#include <sys/types.h>

namespace testing_support {

// The locks another program may hold on a file: flock's shared one, as a
// reader takes it, and its exclusive one; a byte-range read lock over the
// whole file (fcntl's F_SETLK), and lockf's write lock from the start.
enum class HeldLock { FlockShared, FlockExclusive, PosixRead, Lockf };

// Another process holding a lock on a file until it goes. The child says
// over one pipe whether it got the lock and keeps it until the other pipe's
// write end is closed.
class LockHolder {
public:
    LockHolder(const std::filesystem::path& path, HeldLock lock);
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder();

    bool Locked() const { return locked_; }

private:
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool locked_ = false;
};

}  // namespace testing_support
