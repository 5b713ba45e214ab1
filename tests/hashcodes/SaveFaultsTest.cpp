// Saving while the system calls fall short, are interrupted or fail: every
// byte arrives however the writes are cut, every failure is the user's
// message, and the descriptor is closed on every path.

#include "hashcodes/CodeList.h"
#include "hashcodes/ElfHash.h"
#include "hashcodes/SaveFile.h"

#include "FifoReader.h"
#include "SystemCallFaults.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace {

using faults::Call;
using faults::Fail;
using faults::Nothing;
using faults::Partly;
using faults::Plan;
using faults::Real;
using faults::Short;
using testing_support::FifoReader;
using testing_support::ReadFileBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteFileBytes;
namespace fs = std::filesystem;

constexpr std::size_t everything = std::string::npos;
constexpr std::size_t untouched = everything - 1;  // the old contents, not emptied

// Longer than what the failing writes get out, so that any of it left
// behind shows.
std::string OldContents()
{
    std::string old;
    for (int i = 0; i < 400; ++i) {
        old += "old line " + std::to_string(i) + "\r\n";
    }
    return old;
}
const std::string oldContents = OldContents();

struct Case {
    const char* what;
    std::vector<Plan> plans;
    std::string message;  // empty: the save works
    std::size_t kept;     // how much of the text the file holds afterwards, or untouched
};

long OpenDescriptors()
{
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
}

// The message the save failed with, and the reason that it carries where
// the message does not say it ("Stream write error: Input/output error");
// "" when it worked.
std::string Failure(const fs::path& path, const std::vector<std::string_view>& pieces)
{
    try {
        hashcodes::SaveFile(path, pieces);
    } catch (const hashcodes::Error& error) {
        return error.WithReason();
    }
    return {};
}

class SaveFaults : public ::testing::Test {
protected:
    SaveFaults()
    {
        // More pieces than one writev takes, of every size from none up, so
        // that cuts fall inside pieces, between them and between batches.
        for (int i = 0; i < 600; ++i) {
            const auto size = static_cast<std::size_t>(i % 7 == 0 ? 0 : i * 37 % 1000);
            texts.emplace_back(size, static_cast<char>('a' + i % 26));
            text += texts.back();
        }
        pieces.assign(texts.begin(), texts.end());
    }

    // Runs each case on a file that held something else before.
    void Run(const std::vector<Case>& cases, const std::string& old = oldContents)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const fs::path path = folder.Path() / "codes.txt";
            WriteFileBytes(path, old);
            const long descriptors = OpenDescriptors();
            std::string message;
            {
                const faults::Scope scope(c.plans);
                message = Failure(path, pieces);
            }
            EXPECT_EQ(message, c.message);
            const std::string held = ReadFileBytes(path);
            const std::string expected = c.kept == untouched ? old : text.substr(0, c.kept);
            EXPECT_EQ(held.size(), expected.size());
            EXPECT_TRUE(held == expected);
            EXPECT_EQ(OpenDescriptors(), descriptors);
        }
    }

    std::vector<std::string> texts;
    std::vector<std::string_view> pieces;
    std::string text;
    TemporaryFolder folder;
};

TEST_F(SaveFaults, ShortAndInterruptedWritesStillWriteEveryByte)
{
    Run({
        {"every write short, cut inside pieces and batches", {{Call::Writev, {}, Short(4093)}}, "", everything},
        {"a byte at a time at first", {{Call::Writev, std::vector(50, Short(1)), Real()}}, "", everything},
        {"interrupted before anything is written",
         {{Call::Writev, std::vector(3, Fail(EINTR)), Real()}},
         "",
         everything},
        {"interrupted between short writes",
         {{Call::Writev, {Short(10), Fail(EINTR), Short(1), Fail(EINTR), Fail(EINTR), Short(5000)}, Short(70000)}},
         "",
         everything},
    });
}

TEST_F(SaveFaults, NoRoomForTheTextChangesNothing)
{
    // The room for the whole text is reserved before the file changes; a
    // reservation refused for any reason but the file system's lack of
    // reservations leaves the old file as it was.
    const std::string cannot = "Cannot create file \"" + (folder.Path() / "codes.txt").string() + "\". ";
    Run({
        {"no space", {{Call::Fallocate, {Fail(ENOSPC)}, Real()}}, cannot + "No space left on device", untouched},
        {"the quota exceeded", {{Call::Fallocate, {Fail(EDQUOT)}, Real()}}, cannot + "Disk quota exceeded", untouched},
        {"larger than the file system takes",
         {{Call::Fallocate, {Fail(EFBIG)}, Real()}},
         cannot + "File too large",
         untouched},
        {"an I/O error", {{Call::Fallocate, {Fail(EIO)}, Real()}}, cannot + "Input/output error", untouched},
        {"no space after part of the room was had",
         {{Call::Fallocate, {Partly(8192, ENOSPC)}, Real()}},
         cannot + "No space left on device",
         untouched},
        {"interrupted, then reserved", {{Call::Fallocate, {Fail(EINTR), Fail(EINTR)}, Real()}}, "", everything},
    });
}

TEST_F(SaveFaults, RoomThatARefusedReservationGotIsGivenBack)
{
    // A file system that runs out part way may keep what it reserved past
    // the file's end (ext4 does): it is given back, and the file keeps its
    // time of last change as well as its bytes.
    constexpr std::size_t partOfTheRoom = std::size_t{64} << 10;
    ASSERT_GT(text.size(), partOfTheRoom);
    const fs::path path = folder.Path() / "codes.txt";
    WriteFileBytes(path, oldContents);
    struct stat before = {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    {
        const faults::Scope scope({{Call::Fallocate, {Partly(partOfTheRoom, ENOSPC)}, Real()}});
        EXPECT_NE(Failure(path, pieces), "");
    }
    struct stat after = {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_blocks, before.st_blocks);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_TRUE(ReadFileBytes(path) == oldContents);
}

TEST_F(SaveFaults, WhereNothingCanBeReservedTheFileIsWrittenWithout)
{
    // A file system or kernel without reservations (NFS 3, FUSE, a sandbox
    // that hides the call) still takes the save; a full disk then shows at
    // the write.
    Run({
        {"not supported by the file system", {{Call::Fallocate, {Fail(EOPNOTSUPP)}, Real()}}, "", everything},
        {"no such call", {{Call::Fallocate, {Fail(ENOSYS)}, Real()}}, "", everything},
        {"not this kind of reservation", {{Call::Fallocate, {Fail(EINVAL)}, Real()}}, "", everything},
        {"no space at the write, with nothing reserved",
         {{Call::Fallocate, {Fail(EOPNOTSUPP)}, Real()}, {Call::Writev, {Short(100), Fail(ENOSPC)}, Real()}},
         "Stream write error: No space left on device",
         100},
    });
}

TEST_F(SaveFaults, FailedWritesAreStreamWriteErrorsAndKeepWhatWasWritten)
{
    // After the room was reserved a write can still fail (an I/O error):
    // the file holds what was written of the text and nothing of the old,
    // and the error says why where the system did.
    Run({
        {"an I/O error at once", {{Call::Writev, {Fail(EIO)}, Real()}}, "Stream write error: Input/output error", 0},
        {"an I/O error after short writes",
         {{Call::Writev, {Short(100), Short(23), Fail(EIO)}, Real()}},
         "Stream write error: Input/output error",
         123},
        {"a write that writes nothing", {{Call::Writev, {Short(5), Nothing()}, Real()}}, "Stream write error", 5},
    });
}

TEST_F(SaveFaults, ACutThatFailsLeavesTheFileAsItWas)
{
    // The old file is cut to nothing before the text goes in; a cut that
    // fails has changed nothing yet.
    Run({
        {"the cut fails",
         {{Call::Ftruncate, {Fail(EIO)}, Real()}},
         "Cannot create file \"" + (folder.Path() / "codes.txt").string() + "\". Input/output error",
         untouched},
        {"the cut interrupted, then done", {{Call::Ftruncate, {Fail(EINTR)}, Real()}}, "", everything},
    });
}

TEST_F(SaveFaults, SyncAndCloseFailuresAreStreamWriteErrors)
{
    Run({
        {"sync finds an I/O error",
         {{Call::Fsync, {Fail(EIO)}, Real()}},
         "Stream write error: Input/output error",
         everything},
        {"sync finds the disk full",
         {{Call::Fsync, {Fail(ENOSPC)}, Real()}},
         "Stream write error: No space left on device",
         everything},
        {"sync interrupted, then done", {{Call::Fsync, {Fail(EINTR), Fail(EINTR)}, Real()}}, "", everything},
        {"close fails", {{Call::Close, {Fail(EIO)}, Real()}}, "Stream write error: Input/output error", everything},
    });
}

TEST_F(SaveFaults, TheEmptiedFileHasTheRoomReservedAgain)
{
    // The check's reservation goes with the cut, so the emptied file is
    // given the room again before the writes. A file system that frees
    // what a cut gave back only once it is on the disk has the cut synced
    // and is asked again; where the room is gone all the same (another
    // program took it since the check), the file is empty and the save
    // says why.
    Run({
        {"the room back once the cut is synced", {{Call::Fallocate, {Real(), Fail(ENOSPC)}, Real()}}, "", everything},
        {"the quota's room likewise", {{Call::Fallocate, {Real(), Fail(EDQUOT)}, Real()}}, "", everything},
        {"another program took the room",
         {{Call::Fallocate, {Real()}, Fail(ENOSPC)}},
         "Stream write error: No space left on device",
         0},
        {"an I/O error", {{Call::Fallocate, {Real(), Fail(EIO)}, Real()}}, "Stream write error: Input/output error", 0},
    });
}

TEST_F(SaveFaults, TheFilesOwnBlocksAreRoomWhereTheCheckIsRefused)
{
    // XFS refuses a reservation on a full disk even where the file's own
    // blocks already cover it, for its bookkeeping: blocks that hold the
    // whole text are room enough, since the cut gives them back. Fewer are
    // not (see NoRoomForTheTextChangesNothing).
    const std::string longer = text + std::string(4096, 'o');
    Run(
        {
            {"no space", {{Call::Fallocate, {Fail(ENOSPC)}, Real()}}, "", everything},
            {"the quota exceeded", {{Call::Fallocate, {Fail(EDQUOT)}, Real()}}, "", everything},
            {"an I/O error",
             {{Call::Fallocate, {Fail(EIO)}, Real()}},
             "Cannot create file \"" + (folder.Path() / "codes.txt").string() + "\". Input/output error",
             untouched},
        },
        longer);
}

TEST_F(SaveFaults, AFileThatIsEmptyIsNotCut)
{
    // Some file systems (fusefat) refuse a cut to the length a file has:
    // a new file, or one that is empty, is written without one.
    const faults::Scope scope({{Call::Ftruncate, {}, Fail(EPERM)}});
    const fs::path fresh = folder.Path() / "fresh.txt";
    const fs::path empty = folder.Path() / "empty.txt";
    WriteFileBytes(empty, "");
    for (const fs::path& path : {fresh, empty}) {
        SCOPED_TRACE(path.filename().string());
        EXPECT_EQ(Failure(path, pieces), "");
        EXPECT_TRUE(ReadFileBytes(path) == text);
    }
}

TEST_F(SaveFaults, OnlyALockHeldElsewhereRefusesTheFile)
{
    const std::string held =
        "Cannot create file \"" + (folder.Path() / "codes.txt").string() + "\". Device or resource busy";
    Run({
        {"no locks on this file system (ENOLCK)", {{Call::Flock, {Fail(ENOLCK)}, Real()}}, "", everything},
        {"no locks on this file system (EOPNOTSUPP)", {{Call::Flock, {Fail(EOPNOTSUPP)}, Real()}}, "", everything},
        {"locked by another opener", {{Call::Flock, {Fail(EWOULDBLOCK)}, Real()}}, held, untouched},
    });
}

TEST_F(SaveFaults, OnlyARegularFileIsSynced)
{
    // A device or a pipe has no pages to sync: with every sync failing, a
    // save to one still works, and a pipe's reader gets every byte.
    const fs::path fifo = folder.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FifoReader reader(fifo, FifoReader::Then::ReadAll);
    ASSERT_TRUE(reader.Opened());
    const long descriptors = OpenDescriptors();
    const faults::Scope scope({{Call::Fsync, {}, Fail(EIO)}});
    EXPECT_EQ(Failure("/dev/null", pieces), "");
    EXPECT_EQ(Failure(fifo, pieces), "");
    EXPECT_EQ(OpenDescriptors(), descriptors);
    const std::string received = reader.Finish();
    EXPECT_EQ(received.size(), text.size());
    EXPECT_TRUE(received == text);
    // The same sync fails the save of a regular file, after every byte.
    const fs::path path = folder.Path() / "codes.txt";
    EXPECT_EQ(Failure(path, pieces), "Stream write error: Input/output error");
    EXPECT_TRUE(ReadFileBytes(path) == text);
}

TEST_F(SaveFaults, CodeListSaveMeetsTheSameFaults)
{
    // The list's own text, cut into short writes and interrupted, then a
    // failing sync: the list's save takes the same road.
    hashcodes::CodeList list;
    for (const char* name : {"printf", "malloc", "free", "main"}) {
        list.AddCodeLine(hashcodes::CodeLine(name));
    }
    const fs::path path = folder.Path() / "list.txt";
    {
        const faults::Scope scope({{Call::Writev, {Fail(EINTR), Short(3), Fail(EINTR)}, Short(7)}});
        list.SaveCodeLines(path);
    }
    std::string expected;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        expected.append(list.Line(i)).append("\r\n");
    }
    EXPECT_EQ(ReadFileBytes(path), expected);
    const faults::Scope scope({{Call::Fsync, {Fail(EIO)}, Real()}});
    EXPECT_THROW(
        {
            try {
                list.SaveCodeLines(path);
            } catch (const hashcodes::Error& error) {
                EXPECT_STREQ(error.what(), "Stream write error");
                throw;
            }
        },
        hashcodes::Error);
    EXPECT_EQ(list.Count(), 4U);
}

}  // namespace
