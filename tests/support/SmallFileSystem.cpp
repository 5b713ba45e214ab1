/*
 * Mounts a tmpfs attached to no folder and hands its descriptor to the test. The constructor forks
 * a child, which takes on namespaces if it is not root, builds the mount and sends back one Answer
 * over a socket pair, with the descriptor as ancillary data. The parent keeps either that
 * descriptor or the reason for the failure. The mount lives as long as a descriptor refers to it,
 * so closing the descriptor in the destructor is the whole cleanup.
 */
#include "SmallFileSystem.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {

// What the child answers: the step that failed and its errno, or, with no
// step named, the mount's descriptor alongside.
struct Answer {
    std::array<char, 32> step{};
    int error = 0;
};

void Send(int socket, const char* step, int error, int fd) noexcept
{
    Answer answer;
    // At most 31 characters are copied, so the last zero of the zeroed array ends the text.
    std::strncpy(answer.step.data(), step, answer.step.size() - 1);
    answer.error = error;
    iovec data{&answer, sizeof answer};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    // Ancillary data goes along only with a real descriptor: the failure paths pass -1, and the
    // message is then the plain Answer.
    if (fd >= 0) {
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    }
    (void)::sendmsg(socket, &message, MSG_NOSIGNAL);
}

// Says true only if a single write took the whole text, as the kernel wants an id map in one
// write. Without O_CREAT a missing path fails.
bool WriteWhole(const char* path, const std::string& text) noexcept
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && written;
}

// In the child: only calls that are safe after a fork, and the texts were
// made before it.
[[noreturn]] void MakeInChild(int socket, const std::string& size, const std::string& uidMap,
                              const std::string& gidMap) noexcept
{
    // A user may mount only in a user namespace of their own, where they
    // keep their own id; root needs none (and gets none in a chroot).
    if (::geteuid() != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            Send(socket, "unshare", errno, -1);
            ::_exit(0);
        }
        // The order matters: without privilege the kernel refuses a gid_map until setgroups is
        // denied.
        if (!WriteWhole("/proc/self/setgroups", "deny") || !WriteWhole("/proc/self/uid_map", uidMap) ||
            !WriteWhole("/proc/self/gid_map", gidMap)) {
            Send(socket, "mapping the ids", errno, -1);
            ::_exit(0);
        }
    }
    const int context = ::fsopen("tmpfs", FSOPEN_CLOEXEC);
    if (context < 0) {
        Send(socket, "fsopen", errno, -1);
        ::_exit(0);
    }
    // The size has to be set before the create command, which makes the file system from the
    // options given so far.
    if (::fsconfig(context, FSCONFIG_SET_STRING, "size", size.c_str(), 0) != 0 ||
        ::fsconfig(context, FSCONFIG_CMD_CREATE, nullptr, nullptr, 0) != 0) {
        Send(socket, "fsconfig", errno, -1);
        ::_exit(0);
    }
    const int mount = ::fsmount(context, FSMOUNT_CLOEXEC, 0);
    if (mount < 0) {
        Send(socket, "fsmount", errno, -1);
        ::_exit(0);
    }
    // The message in flight holds its own reference to the mount, so the child may exit before the
    // parent reads it.
    Send(socket, "", 0, mount);
    ::_exit(0);
}

}  // namespace

SmallFileSystem::SmallFileSystem(const std::string& size)
{
    // Made before the fork, since after unshare the child's ids read as the overflow id until they
    // are mapped. User 1000 gives "1000 1000 1": one id, mapped to itself.
    const std::string uidMap = std::to_string(::geteuid()) + " " + std::to_string(::geteuid()) + " 1\n";
    const std::string gidMap = std::to_string(::getegid()) + " " + std::to_string(::getegid()) + " 1\n";
    std::array<int, 2> ends{-1, -1};
    // SOCK_SEQPACKET keeps message boundaries, so one recvmsg takes a whole Answer.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) != 0) {
        refusal_ = std::string("socketpair: ") + std::strerror(errno);
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        MakeInChild(ends[1], size, uidMap, gidMap);
    }
    ::close(ends[1]);
    if (child < 0) {
        refusal_ = std::string("fork: ") + std::strerror(errno);
        ::close(ends[0]);
        return;
    }
    Answer answer;
    iovec data{&answer, sizeof answer};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    ssize_t got = 0;
    do {
        // The parent has closed its copy of the child's end, so a child that dies unheard gives 0
        // here instead of a wait without end.
        got = ::recvmsg(ends[0], &message, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    ::close(ends[0]);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof answer)) {
        refusal_ = "the child that makes the file system gave no answer";
        return;
    }
    if (answer.step[0] != '\0') {
        refusal_ = std::string(answer.step.data()) + ": " + std::strerror(answer.error);
        return;
    }
    const cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (header == nullptr || header->cmsg_type != SCM_RIGHTS) {
        refusal_ = "the child that makes the file system sent no descriptor";
        return;
    }
    // Set only here, so Made() stays false after every earlier return.
    std::memcpy(&fd_, CMSG_DATA(header), sizeof fd_);
}

SmallFileSystem::~SmallFileSystem()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::filesystem::path SmallFileSystem::Path() const
{
    // Resolved through the calling process's own descriptors, so the path holds only in this
    // process and while the object lives.
    return "/proc/self/fd/" + std::to_string(fd_);
}

}  // namespace testing_support
