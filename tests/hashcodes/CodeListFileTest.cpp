#include "hashcodes/CodeList.h"
#include "hashcodes/CodeListFile.h"
#include "hashcodes/ElfHash.h"

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using hashcodes::CodeLine;
using hashcodes::CodeList;
using hashcodes::Error;
using testing_support::ReadFileBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteFileBytes;
namespace fs = std::filesystem;

class SaveCodeLines : public ::testing::Test {
protected:
    void Add(const std::vector<std::string>& texts)
    {
        for (const auto& text : texts) {
            list.AddCodeLine(CodeLine(text));
        }
    }

    // Runs the save and returns the message it failed with.
    std::string FailureOf(const fs::path& path)
    {
        try {
            list.SaveCodeLines(path);
        } catch (const Error& error) {
            return error.what();
        }
        ADD_FAILURE() << "saving to " << path << " succeeded";
        return {};
    }

    TemporaryFolder folder;
    CodeList list;
};

TEST_F(SaveCodeLines, WritesEveryLineWithCrLfInListOrder)
{
    Add({"abc", "ABC", "", "abc"});
    const fs::path path = folder.Path() / "Hashcodes.txt";
    list.SaveCodeLines(path);
    EXPECT_EQ(ReadFileBytes(path),
              " = $00000000\r\n"
              "ABC = $00004563\r\n"
              "abc = $00006783\r\n"
              "abc = $00006783\r\n");
}

TEST_F(SaveCodeLines, KeepsEveryByteOfTheLines)
{
    const std::string text("tab\there\x80\xFF nul\0end ", 18);
    Add({text});
    const fs::path path = folder.Path() / "bytes";
    list.SaveCodeLines(path);
    EXPECT_EQ(ReadFileBytes(path), CodeLine(text) + "\r\n");
}

TEST_F(SaveCodeLines, EmptyListGivesAnEmptyFileAndEmptiesAnOldOne)
{
    const fs::path fresh = folder.Path() / "fresh.txt";
    const fs::path old = folder.Path() / "old.txt";
    WriteFileBytes(old, std::string(10000, 'x'));
    list.SaveCodeLines(fresh);
    list.SaveCodeLines(old);
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_EQ(fs::file_size(fresh), 0U);
    EXPECT_EQ(fs::file_size(old), 0U);
}

TEST_F(SaveCodeLines, ReplacesALongerFileAndSavingTwiceGivesTheSameFile)
{
    Add({"one", "two"});
    const fs::path path = folder.Path() / "codes.txt";
    WriteFileBytes(path, std::string(5000, 'o'));
    list.SaveCodeLines(path);
    const std::string first = ReadFileBytes(path);
    EXPECT_EQ(first, CodeLine("one") + "\r\n" + CodeLine("two") + "\r\n");
    list.SaveCodeLines(path);
    EXPECT_EQ(ReadFileBytes(path), first);
    EXPECT_EQ(list.Count(), 2U);
    EXPECT_EQ(list.Line(0), CodeLine("one"));
}

TEST_F(SaveCodeLines, WritesToThePathAsGivenWithNoExtensionAdded)
{
    Add({"x"});
    list.SaveCodeLines(folder.Path() / "codes");
    EXPECT_EQ(ReadFileBytes(folder.Path() / "codes"), CodeLine("x") + "\r\n");
    EXPECT_FALSE(fs::exists(folder.Path() / "codes.txt"));
}

TEST_F(SaveCodeLines, NewFileHasModeOfTheUmask)
{
    const mode_t previous = ::umask(027);
    list.SaveCodeLines(folder.Path() / "masked");
    ::umask(previous);
    EXPECT_EQ(fs::status(folder.Path() / "masked").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SaveCodeLines, FailuresToCreateNameTheFullPath)
{
    Add({"kept"});
    const fs::path file = folder.Path() / "plain";
    WriteFileBytes(file, "plain");
    struct Case {
        fs::path given;
        std::string message;
    };
    const Case cases[] = {
        {folder.Path() / "missing" / "codes.txt", "Cannot create file \"" +
                                                      (folder.Path() / "missing" / "codes.txt").string() +
                                                      "\". No such file or directory"},
        {folder.Path() / "a" / ".." / "missing" / "x",
         "Cannot create file \"" + (folder.Path() / "missing" / "x").string() + "\". No such file or directory"},
        {folder.Path(), "Cannot create file \"" + folder.Path().string() + "\". Is a directory"},
        {file / "under.txt", "Cannot create file \"" + (file / "under.txt").string() + "\". Not a directory"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FailureOf(c.given), c.message);
    }
    EXPECT_EQ(ReadFileBytes(file), "plain");
    EXPECT_EQ(list.Count(), 1U);
}

TEST_F(SaveCodeLines, RelativePathIsNamedInFullAgainstTheCurrentFolder)
{
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    const std::string message = FailureOf("no-such-folder/./codes.txt");
    fs::current_path(previous);
    EXPECT_EQ(message, "Cannot create file \"" + (folder.Path() / "no-such-folder" / "codes.txt").string() +
                           "\". No such file or directory");
}

TEST_F(SaveCodeLines, FileLockedByAnotherOpenerIsLeftAsItWas)
{
    Add({"new"});
    const fs::path path = folder.Path() / "held.txt";
    WriteFileBytes(path, "held by someone else");
    // flock belongs to the open file description, so a second open() in this
    // process is another opener.
    const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    const std::string message = FailureOf(path);
    ::close(other);
    EXPECT_EQ(message, "Cannot create file \"" + path.string() + "\". Resource temporarily unavailable");
    EXPECT_EQ(ReadFileBytes(path), "held by someone else");
    // Once the other opener is gone the same save works.
    list.SaveCodeLines(path);
    EXPECT_EQ(ReadFileBytes(path), CodeLine("new") + "\r\n");
}

TEST_F(SaveCodeLines, FullDiskIsAStreamWriteError)
{
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "this system has no /dev/full";
    }
    Add({"abc"});
    EXPECT_EQ(FailureOf("/dev/full"), "Stream write error");
    EXPECT_EQ(list.Count(), 1U);
    // Nothing to write means nothing can fail.
    list.ClearCodeLines();
    EXPECT_NO_THROW(list.SaveCodeLines("/dev/full"));
}

TEST_F(SaveCodeLines, DescriptorsAreClosedOnEveryPath)
{
    const auto openDescriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    Add({"abc"});
    const auto before = openDescriptors();
    list.SaveCodeLines(folder.Path() / "ok.txt");
    (void)FailureOf(folder.Path());
    (void)FailureOf("/dev/full");
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(SaveCodeLines, PiecesAreWrittenInOrderEmptyOnesIncluded)
{
    // More pieces than one system call takes, of every size from none up.
    std::vector<std::string> texts;
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        const auto size = static_cast<std::size_t>(i % 7 == 0 ? 0 : i * 37 % 5000);
        texts.emplace_back(size, static_cast<char>('a' + i % 26));
        expected += texts.back();
    }
    const std::vector<std::string_view> pieces(texts.begin(), texts.end());
    const fs::path path = folder.Path() / "pieces.txt";
    WriteFileBytes(path, std::string(expected.size() + 100, 'o'));
    hashcodes::WriteCodeListFile(path, pieces);
    EXPECT_TRUE(ReadFileBytes(path) == expected);
    hashcodes::WriteCodeListFile(path, std::vector<std::string_view>{"", "", ""});
    EXPECT_EQ(fs::file_size(path), 0U);
}

}  // namespace
