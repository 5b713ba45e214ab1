#include "AddressSpaceLimit.h"

#include <fstream>

#include <sys/resource.h>
#include <unistd.h>

namespace testing_support {

std::size_t AddressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

bool LimitAddressSpace(std::size_t headroom)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0) {
        return false;
    }
    limit.rlim_cur = AddressSpaceInUse() + headroom;
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace testing_support
