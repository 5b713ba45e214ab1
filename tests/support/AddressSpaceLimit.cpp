/*
 * Measures the process's address space and lowers or restores its soft limit, so that large
 * allocations can be made to fail.
 */
#include "AddressSpaceLimit.h"

#include <fstream>

#include <sys/resource.h>
#include <unistd.h>

namespace testing_support {

std::size_t AddressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    // The first field of statm is the total virtual size in pages.
    statm >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

bool LimitAddressSpace(std::size_t headroom)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0) {
        return false;
    }
    // The hard limit stays as read, so the soft one can be raised again later.
    limit.rlim_cur = AddressSpaceInUse() + headroom;
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

AddressSpaceLimitRestorer::AddressSpaceLimitRestorer()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    softLimit_ = limit.rlim_cur;
}

AddressSpaceLimitRestorer::~AddressSpaceLimitRestorer()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = softLimit_;
    ::setrlimit(RLIMIT_AS, &limit);
}

}  // namespace testing_support
