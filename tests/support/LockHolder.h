#pragma once

#include <filesystem>

#include <sys/types.h>

namespace testing_support {

// Another process holding a lock on a file until it goes: flock's shared
// lock (LOCK_SH), as a reader takes it, or its exclusive one (LOCK_EX). The
// child says over one pipe whether it got the lock and keeps it until the
// other pipe's write end is closed.
class LockHolder {
public:
    LockHolder(const std::filesystem::path& path, int operation);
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
