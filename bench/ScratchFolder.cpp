/*
 * Claims a unique folder through mkdtemp and deletes its whole tree on destruction.
 */
#include "ScratchFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

ScratchFolder::ScratchFolder()
{
    const std::string pattern = (std::filesystem::temp_directory_path() / "tavrenne-bench-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it gets a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = name.data();
}

ScratchFolder::~ScratchFolder()
{
    // Receives filesystem errors that would otherwise be thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace bench
