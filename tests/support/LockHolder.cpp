#include "LockHolder.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {

// In the child, after the fork: only calls that are safe there.
bool TakeLock(const std::filesystem::path& path, HeldLock lock) noexcept
{
    const int fd = ::open(path.c_str(), (lock == HeldLock::Lockf ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    switch (lock) {
    case HeldLock::FlockShared:
        return ::flock(fd, LOCK_SH) == 0;
    case HeldLock::FlockExclusive:
        return ::flock(fd, LOCK_EX) == 0;
    case HeldLock::PosixRead: {
        struct flock wholeFile = {};
        wholeFile.l_type = F_RDLCK;
        wholeFile.l_whence = SEEK_SET;
        return ::fcntl(fd, F_SETLK, &wholeFile) == 0;
    }
    case HeldLock::Lockf:
        return ::lockf(fd, F_TLOCK, 0) == 0;
    }
    return false;
}

}  // namespace

LockHolder::LockHolder(const std::filesystem::path& path, HeldLock lock)
{
    int ready[2] = {-1, -1};
    if (::pipe(ready) != 0) {
        return;
    }
    if (::pipe(release_) == 0) {
        pid_ = ::fork();
    }
    if (pid_ == 0) {
        // Only the ends it uses, so that the parent's close reaches it.
        ::close(ready[0]);
        ::close(release_[1]);
        const char ok = TakeLock(path, lock) ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) {
            ::_exit(1);
        }
        // End of file, or an error, once the parent lets go.
        char ignored = 0;
        while (::read(release_[0], &ignored, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release_[0]);
    // No answer (the child ended early, or never started) is no lock.
    char answer = 'n';
    ssize_t got = 0;
    if (pid_ > 0) {
        do {
            got = ::read(ready[0], &answer, 1);
        } while (got < 0 && errno == EINTR);
    }
    locked_ = got == 1 && answer == 'y';
    ::close(ready[0]);
}

LockHolder::~LockHolder()
{
    ::close(release_[1]);
    if (pid_ > 0) {
        ::waitpid(pid_, nullptr, 0);
    }
}

}  // namespace testing_support
