#include "FilePermissions.h"

#include "TemporaryFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

bool FilePermissionsBind()
{
    // Asked of the system itself: a file that nobody may read.
    const TemporaryFolder folder;
    const auto probe = folder.Path() / "no-access";
    WriteFileBytes(probe, "");
    ::chmod(probe.c_str(), 0);
    const int fd = ::open(probe.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return true;
    }
    ::close(fd);
    return false;
}

}  // namespace testing_support
