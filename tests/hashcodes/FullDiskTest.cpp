// The list's save on a real tmpfs of 32 pages, of the test's own: a save
// that does not fit leaves the old file as it was, one that fits replaces
// it exactly, and the room it reserved stays its own while another program
// fills the disk.

#include "hashcodes/CodeList.h"
#include "hashcodes/ElfHash.h"

#include "SmallFileSystem.h"
#include "SystemCallFaults.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using faults::After;
using faults::Call;
using faults::Real;
using hashcodes::CodeList;
using testing_support::ReadFileBytes;
using testing_support::SmallFileSystem;
using testing_support::WriteFileBytes;
namespace fs = std::filesystem;

const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
const std::size_t diskPages = 32;
// 70,000 bytes with pages of 4 KiB: 18 of the disk's 32 pages.
const std::size_t oldBytes = 17 * page + 368;

std::string DiskSize()
{
    return std::to_string(diskPages * page);
}

std::string OldFile()
{
    std::string old;
    for (int i = 0; old.size() < oldBytes; ++i) {
        old += "old " + std::to_string(i) + " = $00000000\r\n";
    }
    old.resize(oldBytes);
    return old;
}

// Takes every byte the disk has left, as another program writing there.
void FillUp(const fs::path& folder)
{
    const int fd = ::open((folder / "other").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    const std::string block(page, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, "x", 1) > 0) {
    }
    const int error = errno;
    ::close(fd);
    EXPECT_EQ(error, ENOSPC);
}

unsigned long long FreeBytes(const fs::path& folder)
{
    struct statvfs status = {};
    EXPECT_EQ(::statvfs(folder.c_str(), &status), 0);
    return static_cast<unsigned long long>(status.f_bavail) * status.f_frsize;
}

class SaveOnAFullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        const SmallFileSystem probe(DiskSize());
        if (!probe.Made()) {
            GTEST_SKIP() << "no tmpfs of the test's own can be had here (" << probe.Refusal()
                         << "); a user other than root needs a user namespace for one, which a chroot or the "
                            "system's settings may refuse";
        }
    }

    // Lines whose file text is exactly this long; each line's record takes
    // its text, " = $" and eight digits, and CR LF: 14 bytes more.
    void ListOf(std::size_t bytes)
    {
        constexpr std::size_t record = 64;
        constexpr std::size_t overhead = 14;
        list.ClearCodeLines();
        for (std::size_t left = bytes, i = 0; left > 0; ++i) {
            const std::size_t size = left >= record + overhead ? record : left;
            std::string text = "name" + std::to_string(i);
            text.resize(size - overhead, '_');
            list.AddCodeLine(hashcodes::CodeLine(text));
            left -= size;
        }
    }

    std::string Expected() const
    {
        std::string text;
        for (std::size_t i = 0; i < list.Count(); ++i) {
            text.append(list.Line(i)).append("\r\n");
        }
        return text;
    }

    // The message the save failed with, or "" when it worked.
    std::string FailureOf(const fs::path& path) const
    {
        try {
            list.SaveCodeLines(path);
        } catch (const hashcodes::Error& error) {
            return error.what();
        }
        return {};
    }

    CodeList list;
};

TEST_F(SaveOnAFullDisk, ASaveThatDoesNotFitLeavesTheOldFileAsItWas)
{
    struct Case {
        const char* what;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"one byte more than the disk holds, the old file's room counted", diskPages * page + 1},
        {"twice the disk", 2 * diskPages * page},
    };
    const std::string old = OldFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SmallFileSystem disk(DiskSize());
        ASSERT_TRUE(disk.Made()) << disk.Refusal();
        const fs::path path = disk.Path() / "Hashcodes.txt";
        WriteFileBytes(path, old);
        struct stat before = {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        const unsigned long long free = FreeBytes(disk.Path());
        ListOf(c.bytes);
        ASSERT_EQ(Expected().size(), c.bytes);

        EXPECT_EQ(FailureOf(path), "Cannot create file \"" + path.string() + "\". No space left on device");
        const std::string held = ReadFileBytes(path);
        EXPECT_EQ(held.size(), old.size());
        EXPECT_TRUE(held == old);
        struct stat after = {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(FreeBytes(disk.Path()), free);
    }
}

TEST_F(SaveOnAFullDisk, ASaveThatFitsReplacesTheFileExactly)
{
    struct Case {
        const char* what;
        std::size_t bytes;
        bool diskFull;  // filled to the last byte before the save
    };
    const Case cases[] = {
        {"as much as the disk holds, the old file's room taken again", diskPages * page, false},
        {"shorter than the old file, on a full disk", 5 * page + 14, true},
        {"as long as the old file, on a full disk", oldBytes, true},
        {"an empty list, on a full disk", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SmallFileSystem disk(DiskSize());
        ASSERT_TRUE(disk.Made()) << disk.Refusal();
        const fs::path path = disk.Path() / "Hashcodes.txt";
        WriteFileBytes(path, OldFile());
        if (c.diskFull) {
            FillUp(disk.Path());
        }
        ListOf(c.bytes);

        EXPECT_EQ(FailureOf(path), "");
        const std::string held = ReadFileBytes(path);
        EXPECT_EQ(held.size(), c.bytes);
        EXPECT_TRUE(held == Expected());
    }
}

TEST_F(SaveOnAFullDisk, WhereNothingCanBeReservedTheFreeRoomIsCompared)
{
    // A file system that takes no reservation (FUSE, NFS 3) is asked how
    // much room it has free, and the old file's own blocks are counted,
    // before the file is cut.
    struct Case {
        const char* what;
        std::size_t bytes;
        bool diskFull;
        bool fits;
    };
    const Case cases[] = {
        {"one byte more than the disk holds, the old file's room counted", diskPages * page + 1, false, false},
        {"as much as the disk holds, the old file's room taken again", diskPages * page, false, true},
        {"shorter than the old file, on a full disk", 5 * page + 14, true, true},
        {"one page longer than the old file, on a full disk", oldBytes + page, true, false},
    };
    const std::string old = OldFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SmallFileSystem disk(DiskSize());
        ASSERT_TRUE(disk.Made()) << disk.Refusal();
        const fs::path path = disk.Path() / "Hashcodes.txt";
        WriteFileBytes(path, old);
        if (c.diskFull) {
            FillUp(disk.Path());
        }
        ListOf(c.bytes);
        const faults::Scope scope({{Call::Fallocate, {}, faults::Fail(EOPNOTSUPP)}});
        if (c.fits) {
            EXPECT_EQ(FailureOf(path), "");
            EXPECT_TRUE(ReadFileBytes(path) == Expected());
        } else {
            EXPECT_EQ(FailureOf(path), "Cannot create file \"" + path.string() + "\". No space left on device");
            EXPECT_TRUE(ReadFileBytes(path) == old);
        }
    }
}

TEST_F(SaveOnAFullDisk, TheRoomReservedStaysTheSavesWhileAnotherProgramFillsTheDisk)
{
    // Between the reservation and the write another program takes every
    // byte left: the room for the text was the file's already.
    const SmallFileSystem disk(DiskSize());
    ASSERT_TRUE(disk.Made()) << disk.Refusal();
    const fs::path path = disk.Path() / "Hashcodes.txt";
    WriteFileBytes(path, OldFile());
    ListOf(25 * page);
    {
        const faults::Scope scope({{Call::Writev, {After([&] { FillUp(disk.Path()); })}, Real()}});
        EXPECT_EQ(FailureOf(path), "");
    }
    EXPECT_TRUE(ReadFileBytes(path) == Expected());
    // The other program got only what the save had not reserved.
    EXPECT_EQ(fs::file_size(disk.Path() / "other"), (diskPages - 25) * page);
}

}  // namespace
