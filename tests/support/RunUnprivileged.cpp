// run_unprivileged PROGRAM [ARGUMENT...]
//
// Runs a test program as a user whom file permissions bind, so that its
// cases about read-only files and closed folders mean something where the
// suite runs as root. Run by root, it becomes "nobody" (group "nogroup", or
// nobody's own), with no supplementary groups, HOME set to nobody's and the
// current folder "/", then runs the program; run by anyone else, it runs
// the program as it is. Where root has no such user it says so and exits
// with 77, which ctest counts as a skip.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int skipStatus = 77;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "run_unprivileged: %s: %s\n", what, std::strerror(errno));
    std::exit(EXIT_FAILURE);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: run_unprivileged PROGRAM [ARGUMENT...]\n");
        return EXIT_FAILURE;
    }
    if (::geteuid() != 0) {
        ::execv(argv[1], argv + 1);
        Fail(argv[1]);
    }
    const passwd* user = ::getpwnam("nobody");
    if (user == nullptr || user->pw_uid == 0) {
        std::printf("run_unprivileged: skipped: this system has no user \"nobody\" to run the permission cases as\n");
        return skipStatus;
    }
    const group* nogroup = ::getgrnam("nogroup");
    const gid_t gid = nogroup != nullptr ? nogroup->gr_gid : user->pw_gid;
    // Opened while root may still reach it: the build folder may be one that
    // nobody cannot enter.
    const int program = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (program < 0) {
        Fail(argv[1]);
    }
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(user->pw_uid) != 0) {
        Fail("dropping root");
    }
    if (::setuid(0) == 0) {
        errno = EPERM;
        Fail("root could be taken back");
    }
    if (::setenv("HOME", user->pw_dir, 1) != 0 || ::setenv("USER", user->pw_name, 1) != 0 ||
        ::setenv("LOGNAME", user->pw_name, 1) != 0 || ::unsetenv("XDG_RUNTIME_DIR") != 0 || ::chdir("/") != 0) {
        Fail("setting up the environment");
    }
    ::fexecve(program, argv + 1, environ);
    Fail(argv[1]);
}
