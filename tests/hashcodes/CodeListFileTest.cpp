#include "hashcodes/CodeList.h"
#include "hashcodes/ElfHash.h"
#include "hashcodes/SaveFile.h"

#include "FifoReader.h"
#include "FilePermissions.h"
#include "LockHolder.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <signal.h>
#include <sys/stat.h>

namespace {

using hashcodes::CodeLine;
using hashcodes::CodeList;
using hashcodes::Error;
using testing_support::FifoReader;
using testing_support::LockHolder;
using testing_support::ReadFileBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteFileBytes;
namespace fs = std::filesystem;

// GoogleTest makes a new fixture object for each test, so each starts with an empty list and a
// folder of its own.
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
        // Only Error is caught: an exception of another type leaves the helper and fails the test.
        // A save that works is recorded as a failure too, but the test goes on.
        try {
            list.SaveCodeLines(path);
        } catch (const Error& error) {
            return error.what();
        }
        ADD_FAILURE() << "saving to " << path << " succeeded";
        return {};
    }

    // Lines enough to fill a one-page pipe many times over.
    void AddPipefuls()
    {
        // A line is the name, " = $", eight digits and CR LF: 19 bytes for name0, 22 for name2999.
        // All 3000 come to 64890 bytes, nearly sixteen pages of 4096.
        for (int i = 0; i < 3000; ++i) {
            list.AddCodeLine(CodeLine("name" + std::to_string(i)));
        }
    }

    // The file the list makes, as the list itself says it.
    std::string Expected() const
    {
        std::string text;
        for (std::size_t i = 0; i < list.Count(); ++i) {
            text.append(list.Line(i)).append("\r\n");
        }
        return text;
    }

    // Every name in the folder, and what each regular file holds.
    std::set<std::string> FolderState() const
    {
        // A set, so the order in which the folder is read does not matter. Comparing two states
        // shows an entry added, removed or changed in content; anything but a regular file counts
        // by its name alone.
        std::set<std::string> state;
        for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
            std::string line = entry.path().lexically_relative(folder.Path()).string();
            if (entry.is_regular_file()) {
                line += " = " + ReadFileBytes(entry.path());
            }
            state.insert(line);
        }
        return state;
    }

    TemporaryFolder folder;
    CodeList list;
};

TEST_F(SaveCodeLines, WritesEveryLineWithCrLfInListOrder)
{
    // Added out of order and with a duplicate: the file must have the list's sorted order and keep
    // both copies. The hash shifts by four bits and adds each byte, so "abc" goes 0x61, 0x672,
    // 0x6783, and the empty text stays at 0.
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
    // The explicit length carries the text past its NUL, where a plain literal would end.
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
    // The old file has content, so a save that did nothing at all for an empty list would show.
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
    // The second save writes over its own result. The checks after it show that saving leaves the
    // list as it was.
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
    // Made for reading and writing by all, as the umask lets.
    struct Case {
        mode_t umask;
        fs::perms mode;
    };
    using fs::perms;
    const Case cases[] = {
        {022, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
        {002, perms::owner_read | perms::owner_write | perms::group_read | perms::group_write | perms::others_read},
        {027, perms::owner_read | perms::owner_write | perms::group_read},
    };
    for (const Case& c : cases) {
        const fs::path path = folder.Path() / ("masked-" + std::to_string(c.umask));
        const mode_t previous = ::umask(c.umask);
        list.SaveCodeLines(path);
        ::umask(previous);
        EXPECT_EQ(fs::status(path).permissions(), c.mode) << "under umask 0" << std::oct << c.umask;
    }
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
    // One case for each reason: a folder that is not there, the target being a folder itself, and
    // a plain file used as a folder. The second case has the message drop "a/.." although no
    // folder "a" exists.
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
    // The current folder belongs to the whole process, so it is changed just around the save. The
    // message must also lose the "./" of the given path.
    fs::current_path(folder.Path());
    const std::string message = FailureOf("no-such-folder/./codes.txt");
    fs::current_path(previous);
    EXPECT_EQ(message, "Cannot create file \"" + (folder.Path() / "no-such-folder" / "codes.txt").string() +
                           "\". No such file or directory");
}

TEST_F(SaveCodeLines, FileLockedByAnotherProcessIsLeftAsItWas)
{
    Add({"new"});
    const fs::path path = folder.Path() / "held.txt";
    struct Case {
        const char* what;
        testing_support::HeldLock lock;
    };
    // A reader's shared lock keeps a writer out as well as a writer's
    // exclusive one does, and the byte-range locks of fcntl and lockf as
    // well as flock's.
    const Case cases[] = {
        {"flock's shared lock", testing_support::HeldLock::FlockShared},
        {"flock's exclusive lock", testing_support::HeldLock::FlockExclusive},
        {"fcntl's read lock", testing_support::HeldLock::PosixRead},
        {"lockf's lock", testing_support::HeldLock::Lockf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(path, "held by someone else");
        {
            const LockHolder holder(path, c.lock);
            ASSERT_TRUE(holder.Locked());
            EXPECT_EQ(FailureOf(path), "Cannot create file \"" + path.string() + "\". Device or resource busy");
            EXPECT_EQ(ReadFileBytes(path), "held by someone else");
        }
        // Once the other process is gone the same save works.
        list.SaveCodeLines(path);
        EXPECT_EQ(ReadFileBytes(path), CodeLine("new") + "\r\n");
    }
}

TEST_F(SaveCodeLines, NulInThePathIsRefusedAndNothingOnDiskChanges)
{
    // The system would take the name only up to the NUL and write there.
    Add({"new"});
    WriteFileBytes(folder.Path() / "codes", "precious");
    fs::create_directory(folder.Path() / "sub");
    using namespace std::string_literals;
    struct Case {
        std::string name;
        std::string shown;
    };
    // Cut at the NUL, the first two names would overwrite "codes" and the third would create
    // "fresh"; the comparison of folder states would show either. The s suffix keeps the NULs in
    // the strings, and the message must show each as a backslash and a zero.
    const Case cases[] = {
        {"codes\0other.txt"s, "codes\\0other.txt"}, {"codes\0"s, "codes\\0"},    {"fresh\0"s, "fresh\\0"},
        {"sub\0/x.txt"s, "sub\\0/x.txt"},           {"sub/\0\0"s, "sub/\\0\\0"},
    };
    const auto before = FolderState();
    for (const auto& c : cases) {
        EXPECT_EQ(FailureOf(folder.Path() / c.name),
                  "Cannot create file \"" + folder.Path().string() + "/" + c.shown + "\". Invalid argument");
    }
    EXPECT_EQ(FolderState(), before);
}

TEST_F(SaveCodeLines, FifoWithoutAReaderIsRefusedAtOnce)
{
    Add({"abc"});
    const fs::path fifo = folder.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // This is the text of ENXIO, which opening a pipe for writing without blocking gives when
    // nobody reads. A blocking open would wait here for a reader that does not come.
    EXPECT_EQ(FailureOf(fifo), "Cannot create file \"" + fifo.string() + "\". No such device or address");
    EXPECT_TRUE(fs::is_fifo(fifo));
    // Nothing was left in the pipe for a reader that comes later.
    FifoReader late(fifo, FifoReader::Then::ReadAll);
    ASSERT_TRUE(late.Opened());
    EXPECT_EQ(late.Finish(), "");
}

// The German locale in ISO-8859-1, made for the test with localedef from the
// system's definitions (a fresh system has no locale but C.UTF-8) into a
// folder of its own; the process's locale is C again when the scope ends.
class GermanLatin1Locale {
public:
    static constexpr const char* name = "de_DE.ISO-8859-1";

    explicit GermanLatin1Locale(const fs::path& folder)
    {
        fs::create_directories(folder);
        const std::string command =
            "localedef -i de_DE -f ISO-8859-1 '" + (folder / name).string() + "' >/dev/null 2>&1";
        // The result is 0 only when the shell ran and the command succeeded, so a system without
        // localedef counts as not made.
        made_ = std::system(command.c_str()) == 0;
        ::setenv("LOCPATH", folder.c_str(), 1);
        // LANGUAGE would choose the messages' language over the locale.
        ::unsetenv("LANGUAGE");
    }
    GermanLatin1Locale(const GermanLatin1Locale&) = delete;
    GermanLatin1Locale& operator=(const GermanLatin1Locale&) = delete;
    ~GermanLatin1Locale()
    {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }

    bool Made() const { return made_; }

private:
    bool made_ = false;
};

TEST_F(SaveCodeLines, SystemTextIsDecodedFromTheLocalesEncoding)
{
    const GermanLatin1Locale german(folder.Path() / "locales");
    if (!german.Made()) {
        GTEST_SKIP() << "localedef cannot make " << GermanLatin1Locale::name
                     << " (the locales package has its sources)";
    }
    // The German text for ENXIO, as UTF-8 (the characters' encoding is what
    // the messages' text is converted to) and as ISO-8859-1, which writes its
    // a with umlaut differently.
    ASSERT_NE(std::setlocale(LC_ALL, GermanLatin1Locale::name), nullptr);
    // Copied into a string at once, since a later strerror may reuse its buffer.
    const std::string inLatin1 = std::strerror(ENXIO);
    // Only the character encoding changes; the language of the messages stays German.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const std::string inUtf8 = std::strerror(ENXIO);
    // The English text under a German locale means that no translation was found, and then both
    // encodings would give the same bytes.
    if (inUtf8 == "No such device or address") {
        GTEST_SKIP() << "this system has no German texts for its errors (libc-l10n has them)";
    }
    ASSERT_NE(inLatin1, inUtf8) << "ISO-8859-1 and UTF-8 write the text alike, so they cannot be told apart";

    const fs::path fifo = folder.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string expected = "Cannot create file \"" + fifo.string() + "\". " + inUtf8;
    // German characters in UTF-8, as Qt sets them where the locale's own
    // are not UTF-8, and German in ISO-8859-1 throughout.
    EXPECT_EQ(FailureOf(fifo), expected) << "German messages, UTF-8 characters";
    // Back to ISO-8859-1 for every category. The expected text stays the UTF-8 one, so the save
    // has to convert what the system gives.
    ASSERT_NE(std::setlocale(LC_ALL, GermanLatin1Locale::name), nullptr);
    EXPECT_EQ(FailureOf(fifo), expected) << "German in ISO-8859-1";
}

TEST_F(SaveCodeLines, FifoWithAReaderGetsEveryLineHoweverFullThePipeIs)
{
    // The writer waits for the reader again and again.
    AddPipefuls();
    const fs::path fifo = folder.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FifoReader reader(fifo, FifoReader::Then::ReadAll);
    ASSERT_TRUE(reader.Opened());
    EXPECT_NO_THROW(list.SaveCodeLines(fifo));
    const std::string received = reader.Finish();
    // The sizes are compared first for a short report. The full comparison goes through
    // EXPECT_TRUE, which does not print both texts when it fails.
    EXPECT_EQ(received.size(), Expected().size());
    EXPECT_TRUE(received == Expected());
}

TEST_F(SaveCodeLines, FifoWhoseReaderGoesAwayIsAStreamWriteError)
{
    AddPipefuls();
    const fs::path fifo = folder.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    sigset_t maskBefore;
    // With a null set the call changes nothing and only reads the mask, to be compared after the
    // save.
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, nullptr, &maskBefore), 0);
    FifoReader reader(fifo, FifoReader::Then::Leave);
    ASSERT_TRUE(reader.Opened());
    // SIGPIPE would end this program here.
    EXPECT_EQ(FailureOf(fifo), "Stream write error");
    (void)reader.Finish();
    sigset_t maskAfter;
    sigset_t pending;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, nullptr, &maskAfter), 0);
    ASSERT_EQ(::sigpending(&pending), 0);
    // However the save keeps SIGPIPE away, it must leave the thread's mask as it found it and no
    // signal waiting, which would strike once unblocked.
    EXPECT_EQ(::sigismember(&maskAfter, SIGPIPE), ::sigismember(&maskBefore, SIGPIPE));
    EXPECT_EQ(::sigismember(&pending, SIGPIPE), 0);
    EXPECT_EQ(list.Count(), 3000U);
}

TEST_F(SaveCodeLines, DevicesAreWrittenAsTheyAre)
{
    // A device has no length to cut and no pages to sync: syncing /dev/null
    // fails with EINVAL, which must not fail the save.
    Add({"abc"});
    EXPECT_NO_THROW(list.SaveCodeLines("/dev/null"));
}

TEST_F(SaveCodeLines, FullDiskIsAStreamWriteError)
{
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "this system has no /dev/full";
    }
    Add({"abc"});
    // /dev/full opens like any device but refuses each write with ENOSPC, so the error is the one
    // for writing and not the one for creating.
    EXPECT_EQ(FailureOf("/dev/full"), "Stream write error");
    EXPECT_EQ(list.Count(), 1U);
    // Nothing to write means nothing can fail.
    list.ClearCodeLines();
    EXPECT_NO_THROW(list.SaveCodeLines("/dev/full"));
}

TEST_F(SaveCodeLines, DescriptorsAreClosedOnEveryPath)
{
    const auto openDescriptors = [] {
        // The iterator's own descriptor is in the folder while it is counted, but it is there in
        // both counts and so cancels out.
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    Add({"abc"});
    const auto before = openDescriptors();
    // One save that works, one refused on opening a folder, and one that fails while writing.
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
    hashcodes::SaveFile(path, pieces);
    EXPECT_TRUE(ReadFileBytes(path) == expected);
    hashcodes::SaveFile(path, std::vector<std::string_view>{"", "", ""});
    EXPECT_EQ(fs::file_size(path), 0U);
}

TEST_F(SaveCodeLines, MorePiecesThanOneWriteTakesAreAllWritten)
{
    // The system takes at most IOV_MAX (1,024) pieces in one writev, and
    // refuses more; a list of a few hundred MB has more blocks than that.
    std::vector<std::string> texts;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        texts.push_back("piece " + std::to_string(i) + "\r\n");
        expected += texts.back();
    }
    const std::vector<std::string_view> pieces(texts.begin(), texts.end());
    const fs::path path = folder.Path() / "many-pieces.txt";
    hashcodes::SaveFile(path, pieces);
    EXPECT_EQ(fs::file_size(path), expected.size());
    EXPECT_TRUE(ReadFileBytes(path) == expected);
}

// Cases that only mean something where file permissions bind: they skip
// elsewhere, and run in the ctest entry that runs them unprivileged.
class SaveCodeLinesUnprivileged : public SaveCodeLines {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test's body from running. Root, for one, is not held back
        // by file modes.
        if (!testing_support::FilePermissionsBind()) {
            GTEST_SKIP() << testing_support::kPermissionsDoNotBind;
        }
    }
};

TEST_F(SaveCodeLinesUnprivileged, WriteOnlyFileIsReplacedAndKeepsItsMode)
{
    // Any shell writes such a file with > : nothing needs to read it.
    Add({"one", "two"});
    const fs::path path = folder.Path() / "write-only.txt";
    WriteFileBytes(path, std::string(300, 'o'));
    // Opening the file for reading as well as writing would now be refused. The right to read
    // comes back below only so that the test can check the content.
    fs::permissions(path, fs::perms::owner_write);
    list.SaveCodeLines(path);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_write);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFileBytes(path), Expected());
}

TEST_F(SaveCodeLinesUnprivileged, NoRightToWriteIsRefusedAndNothingChanges)
{
    Add({"new"});
    const fs::path readOnly = folder.Path() / "read-only.txt";
    const fs::path closed = folder.Path() / "closed";
    const fs::path unsearchable = folder.Path() / "unsearchable";
    WriteFileBytes(readOnly, "kept");
    fs::create_directory(closed);
    WriteFileBytes(closed / "inside.txt", "kept too");
    fs::create_directory(unsearchable);
    WriteFileBytes(unsearchable / "inside.txt", "kept as well");
    // Each target lacks one right: the file cannot be written, the folder "closed" takes no new
    // entries, and "unsearchable", without its execute bit, does not let a path through to the
    // file inside, whatever that file's own mode.
    fs::permissions(readOnly, fs::perms::owner_read);
    fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(unsearchable, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path targets[] = {readOnly, closed / "new.txt", unsearchable / "inside.txt"};
    for (const fs::path& target : targets) {
        EXPECT_EQ(FailureOf(target), "Cannot create file \"" + target.string() + "\". Permission denied");
    }
    // The rights are given back first, since the checks below have to look inside both folders.
    fs::permissions(closed, fs::perms::owner_all);
    fs::permissions(unsearchable, fs::perms::owner_all);
    EXPECT_EQ(ReadFileBytes(readOnly), "kept");
    EXPECT_EQ(ReadFileBytes(closed / "inside.txt"), "kept too");
    EXPECT_FALSE(fs::exists(closed / "new.txt"));
    EXPECT_EQ(ReadFileBytes(unsearchable / "inside.txt"), "kept as well");
    EXPECT_EQ(list.Count(), 1U);
}

}  // namespace
