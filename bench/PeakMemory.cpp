// Runs a command and writes its peak resident memory, in KiB as wait4
// reports it, to a file. A process spawned from a large one starts with the
// large one's peak as its own (exec keeps the high-water mark of the memory
// it replaces), so codes_bench, which holds its inputs, measures through
// this small program, whose children start from its own few pages.
//
//   peak_memory RESULT_FILE COMMAND [ARGUMENT...]
// Ends with the command's status, or 127 when it could not be run.

#include <cstdio>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: peak_memory RESULT_FILE COMMAND [ARGUMENT...]\n");
        return 2;
    }
    pid_t child = 0;
    if (::posix_spawn(&child, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        return 127;
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) {
        return 127;
    }
    std::FILE* result = std::fopen(argv[1], "w");
    if (result == nullptr || std::fprintf(result, "%ld\n", usage.ru_maxrss) < 0 || std::fclose(result) != 0) {
        return 127;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
