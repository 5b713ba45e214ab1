#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// A tmpfs of a given size that is the test's alone: mounted in no folder, so
// that nothing outside the test sees it and nothing of it outlives the test,
// and reached through its descriptor. A child process makes it; a user other
// than root first gives that child a user and mount namespace of its own,
// where any user may mount a tmpfs. It goes when the object does.
class SmallFileSystem {
public:
    // size as the tmpfs takes it: "128k".
    explicit SmallFileSystem(const std::string& size);
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    ~SmallFileSystem();

    bool Made() const noexcept { return fd_ >= 0; }

    // Why it could not be made: the step that failed and the system's word.
    const std::string& Refusal() const noexcept { return refusal_; }

    // Its top folder, as a path that any file call takes.
    std::filesystem::path Path() const;

private:
    int fd_ = -1;
    std::string refusal_;
};

}  // namespace testing_support
