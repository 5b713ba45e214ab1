// The system's linker as an outside judge of ElfHash: a shared library with
// a System V symbol hash table is linked from generated names, and the
// table's buckets are looked up with our hash. A symbol can be found there
// only if our hash picks the bucket the linker's own hash put it in.

#include "hashcodes/ElfHash.h"

#include "TemporaryFolder.h"
#include "VisibleBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Turns generated symbol names into assembly source, has the compiler driver link it into a shared
// library, and parses that library's SHT_HASH section into buckets and chains. The suite's setup
// takes this path once and leaves a table, a skip reason or a failure text in static members that
// the tests share. SetUp reads those members before a test body runs, so a body can rely on a
// table with at least 100 buckets. One test goes from the generated names to the table, the other
// from the table's symbols to their own chains, and both gather mismatches in Misses before they
// report.
extern char** environ;

#ifndef TAVRENNE_TEST_COMPILER
#error "TAVRENNE_TEST_COMPILER must give the path of the compiler driver"
#endif
#ifndef TAVRENNE_TEST_ASSEMBLER_OPTION
#error "TAVRENNE_TEST_ASSEMBLER_OPTION must give the driver's option for GNU as, or be empty"
#endif

namespace {

using hashcodes::ElfHash;
using testing_support::ReadFileBytes;
using testing_support::TemporaryFolder;
using testing_support::VisibleBytes;
using testing_support::WriteFileBytes;
namespace fs = std::filesystem;

constexpr const char* compilerDriver = TAVRENNE_TEST_COMPILER;
// Empty where the driver's assembler is GNU as already.
constexpr std::string_view assemblerOption = TAVRENNE_TEST_ASSEMBLER_OPTION;

// ---- Running the toolchain -------------------------------------------------

class SpawnFileActions {
public:
    // A throw here means the destructor does not run, so destroy is called only on actions that
    // were initialised.
    SpawnFileActions()
    {
        if (const int error = ::posix_spawn_file_actions_init(&actions_); error != 0) {
            throw std::system_error(error, std::generic_category(), "posix_spawn_file_actions_init");
        }
    }
    // A copy would make two destructors destroy the same underlying actions.
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;
    ~SpawnFileActions() { ::posix_spawn_file_actions_destroy(&actions_); }

    posix_spawn_file_actions_t* Get() noexcept { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
};

struct ToolRun {
    int spawnError = 0;  // nonzero: the program could not be started at all
    int waitStatus = 0;
    std::string output;  // what it wrote to stdout and stderr

    // The order matters: after a failed spawn waitStatus is still 0, which reads as a normal exit
    // with status 0, so spawnError has to be tested first. WEXITSTATUS has a meaning only once
    // WIFEXITED holds.
    bool Succeeded() const { return spawnError == 0 && WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0; }

    std::string Describe() const
    {
        std::ostringstream text;
        if (spawnError != 0) {
            text << "could not be started: " << std::strerror(spawnError);
        } else if (WIFEXITED(waitStatus)) {
            text << "exited with status " << WEXITSTATUS(waitStatus);
        } else if (WIFSIGNALED(waitStatus)) {
            text << "was killed by signal " << WTERMSIG(waitStatus);
        } else {
            text << "ended with wait status " << waitStatus;
        }
        if (!output.empty()) {
            text << "; its output:\n" << output;
        }
        return text.str();
    }
};

// Runs the program with exactly these arguments (no shell), stdin from
// /dev/null and stdout and stderr into logPath, and waits for it.
ToolRun RunTool(std::vector<std::string> arguments, const fs::path& logPath)
{
    SpawnFileActions actions;
    const std::string log = logPath.string();
    // The child performs these in the order added, so stdout must be the log before stderr is
    // duplicated from it. Sharing one open file also means one offset, so the two streams do not
    // overwrite each other. O_TRUNC lets a second run reuse the same log without keeping the first
    // run's text.
    if (::posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0 ||
        ::posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                           0600) != 0 ||
        ::posix_spawn_file_actions_adddup2(actions.Get(), STDOUT_FILENO, STDERR_FILENO) != 0) {
        throw std::runtime_error("cannot set up the file actions of a child process");
    }
    // posix_spawn wants mutable, null-terminated pointers, which is why the arguments come in by
    // value. The pointers lead into those strings, so the vector must stay unchanged until the
    // spawn has returned.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    ToolRun run;
    pid_t child = -1;
    // No PATH search is made, so the first argument has to be a path to the program. The error
    // comes back as the return value, not in errno, and with an error there is no child to wait
    // for.
    run.spawnError = ::posix_spawn(&child, argv[0], actions.Get(), nullptr, argv.data(), environ);
    if (run.spawnError != 0) {
        return run;
    }
    // A signal can interrupt the wait before the child has ended, so EINTR means waiting again;
    // other errors leave the status unknown and are thrown.
    while (::waitpid(child, &run.waitStatus, 0) < 0) {
        if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "waitpid");
        }
    }
    // The log can be missing if the child failed before opening it. The overload with an error
    // code turns a failed check into empty output, so the wait status still reaches the caller.
    std::error_code ignored;
    if (fs::exists(logPath, ignored)) {
        run.output = ReadFileBytes(logPath);
    }
    return run;
}

ToolRun LinkSharedLibrary(const fs::path& source, const fs::path& library, const fs::path& log)
{
    // No start files or libraries: the dynamic symbols are then the
    // generated ones, and the link needs nothing but the driver and ld.
    std::vector<std::string> arguments{compilerDriver};
    // An empty option must be left out altogether, as the driver would otherwise receive an empty
    // argument of its own.
    if (!assemblerOption.empty()) {
        arguments.emplace_back(assemblerOption);
    }
    // Linkers may be set up to write only the GNU style of hash table; asking for sysv makes sure
    // of the SHT_HASH section that ReadHashTable requires.
    arguments.insert(arguments.end(),
                     {"-shared", "-nostdlib", "-Wl,--hash-style=sysv", "-o", library.string(), source.string()});
    return RunTool(std::move(arguments), log);
}

// ---- The symbols -----------------------------------------------------------

// GNU as takes any byte in a quoted symbol name except these: '"' ends the
// quote, '\\' starts an escape, '@' starts a symbol version, and a newline
// ends the line (with a warning). NUL cannot be in an ELF string at all.
bool UsableInName(unsigned char value)
{
    return value != 0 && value != '"' && value != '\\' && value != '@' && value != '\n';
}

// Every usable byte on its own, runs of the bytes that fill the top nibble
// soonest, then random identifiers and random byte names of lengths from 1
// to 400, drawn so that short, medium and long names are about as common.
std::vector<std::string> SymbolNames()
{
    // A set, because a name drawn twice would define the same label twice and the assembler would
    // reject the source.
    std::set<std::string> names;
    std::vector<char> anyByte;
    for (int value = 1; value < 256; ++value) {
        if (UsableInName(static_cast<unsigned char>(value))) {
            names.insert(std::string(1, static_cast<char>(value)));
            anyByte.push_back(static_cast<char>(value));
        }
    }
    for (std::size_t length = 2; length <= 64; ++length) {
        for (const char filler : {'\xFF', '\xF0', '\x80', 'z', '_'}) {
            names.insert(std::string(length, filler));
        }
    }

    static constexpr std::string_view identifierStart = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
    static constexpr std::string_view identifierRest =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789";
    // The seed is fixed, the standard defines this generator's output exactly, and a plain modulo
    // replaces the library's distributions, whose results differ between implementations. The same
    // names therefore come out on each run.
    std::mt19937 random(4099);
    const auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    // The fixed names are 251 single bytes (255 less the four refused ones) and 5 fillers times 63
    // lengths, 315, so 566 in all and the goal is 3566. The loop tests the set's size, so a
    // repeated draw does not count and is simply made up for by another.
    const std::size_t wanted = names.size() + 3000;
    while (names.size() < wanted) {
        std::size_t length = 0;
        // The three ranges join without a gap: 1 to 8, 9 to 40, and 41 to 400, since below(360)
        // gives at most 359. The length is at least 1, so name[0] below exists.
        switch (below(3)) {
        case 0:
            length = 1 + below(8);
            break;
        case 1:
            length = 9 + below(32);
            break;
        default:
            length = 41 + below(360);
            break;
        }
        std::string name(length, '\0');
        if (below(2) == 0) {
            name[0] = identifierStart[below(identifierStart.size())];
            for (std::size_t i = 1; i < length; ++i) {
                name[i] = identifierRest[below(identifierRest.size())];
            }
        } else {
            for (char& ch : name) {
                ch = anyByte[below(anyByte.size())];
            }
        }
        names.insert(std::move(name));
    }
    return {names.begin(), names.end()};
}

// Names go between the quotes unescaped, so they must consist of bytes that UsableInName accepts.
// The stack note tells the linker that no executable stack is needed; .text then switches back to
// the section that holds the labels. The byte after a label gives it an address of its own.
std::string AssemblySource(const std::vector<std::string>& names)
{
    std::string source = "\t.section .note.GNU-stack,\"\",@progbits\n\t.text\n";
    for (const std::string& name : names) {
        source.append("\t.globl \"").append(name).append("\"\n\"").append(name).append("\":\n\t.byte 0\n");
    }
    return source;
}

// ---- Reading the System V hash table ----------------------------------------

struct HashTable {
    std::vector<std::string> symbolNames;  // by .dynsym index, 0 included
    // The .dynsym index of the first symbol in a bucket, or STN_UNDEF (0) for an empty one.
    std::vector<std::uint32_t> buckets;
    std::vector<std::uint32_t> chains;  // one per .dynsym entry

    // The .dynsym indexes on the chain of the bucket the hash selects.
    std::vector<std::uint32_t> Chain(std::uint32_t hash) const
    {
        std::vector<std::uint32_t> chain;
        // There must be at least one bucket, or this divides by zero; ReadHashTable refuses a
        // table without any. With 100 buckets, hash 205 selects bucket 5; if that holds 7,
        // chains[7] is 3 and chains[3] is 0, the result is 7, 3.
        std::uint32_t index = buckets[hash % buckets.size()];
        while (index != STN_UNDEF) {
            // Index 0 ends a chain, so one without repeats is shorter than the table. Reaching the
            // table's length with the end still unseen proves a loop, which would otherwise run
            // forever.
            if (index >= chains.size() || chain.size() == chains.size()) {
                throw std::runtime_error("the hash table's chain leaves the table or loops");
            }
            chain.push_back(index);
            index = chains[index];
        }
        return chain;
    }
};

// Copies the bytes out because an offset in the file need not be aligned for T. T has to be
// trivially copyable.
template <typename T>
T ReadAt(const std::string& image, std::uint64_t offset)
{
    // Subtracting after the first test cannot wrap, whereas offset + sizeof(T) could for a huge
    // offset. In an image of 100 bytes, a 64-byte structure at offset 40 has only 60 bytes left
    // and is refused.
    if (offset > image.size() || image.size() - offset < sizeof(T)) {
        throw std::runtime_error("the library ends inside a structure it points to");
    }
    T value;
    std::memcpy(&value, image.data() + offset, sizeof(T));
    return value;
}

// The string table is later viewed directly in the image without going through ReadAt, so its
// whole extent has to be checked beforehand.
void RequireWithin(const std::string& image, const Elf64_Shdr& section, const char* what)
{
    if (section.sh_offset > image.size() || image.size() - section.sh_offset < section.sh_size) {
        throw std::runtime_error(std::string("the ") + what + " section lies outside the file");
    }
}

HashTable ReadHashTable(const std::string& image)
{
    static_assert(std::endian::native == std::endian::little, "the library is read as little-endian Elf64");
    const auto header = ReadAt<Elf64_Ehdr>(image, 0);
    // The entry size is tested here because the section headers below are read at steps of
    // sizeof(Elf64_Shdr).
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr)) {
        throw std::runtime_error("the library is not a little-endian Elf64 file");
    }
    std::vector<Elf64_Shdr> sections;
    sections.reserve(header.e_shnum);
    for (std::uint64_t i = 0; i < header.e_shnum; ++i) {
        sections.push_back(ReadAt<Elf64_Shdr>(image, header.e_shoff + i * sizeof(Elf64_Shdr)));
    }
    // Follows sh_link, which leads from the hash section to its symbols and from those to their
    // strings. The result refers into sections, so that vector must not grow from here on.
    const auto linked = [&sections](const Elf64_Shdr& section, std::uint32_t type) -> const Elf64_Shdr& {
        if (section.sh_link >= sections.size() || sections[section.sh_link].sh_type != type) {
            throw std::runtime_error("a section links to one of the wrong kind");
        }
        return sections[section.sh_link];
    };

    const Elf64_Shdr* hash = nullptr;
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type == SHT_HASH) {
            if (hash != nullptr) {
                throw std::runtime_error("the library has more than one SHT_HASH section");
            }
            hash = &section;
        }
    }
    if (hash == nullptr) {
        throw std::runtime_error("the library has no SHT_HASH section");
    }
    const Elf64_Shdr& symbols = linked(*hash, SHT_DYNSYM);
    const Elf64_Shdr& strings = linked(symbols, SHT_STRTAB);
    RequireWithin(image, *hash, "hash");
    RequireWithin(image, symbols, "dynamic symbol");
    RequireWithin(image, strings, "dynamic string");
    // Some 64-bit platforms use 8-byte hash entries, which word() below would misread as pairs of
    // 4-byte ones.
    if (hash->sh_entsize != sizeof(Elf64_Word) || symbols.sh_entsize != sizeof(Elf64_Sym)) {
        throw std::runtime_error("unexpected entry size of the hash or dynamic symbol section");
    }

    HashTable table;
    const std::string_view stringTable(image.data() + strings.sh_offset, strings.sh_size);
    const std::uint64_t symbolCount = symbols.sh_size / sizeof(Elf64_Sym);
    for (std::uint64_t i = 0; i < symbolCount; ++i) {
        const auto symbol = ReadAt<Elf64_Sym>(image, symbols.sh_offset + i * sizeof(Elf64_Sym));
        // find gives npos for a start past the end, so the range test may follow it. npos also
        // catches a last name without its terminating NUL.
        const std::size_t end = stringTable.find('\0', symbol.st_name);
        if (symbol.st_name >= stringTable.size() || end == std::string_view::npos) {
            throw std::runtime_error("a symbol name lies outside the dynamic string table");
        }
        table.symbolNames.emplace_back(stringTable.substr(symbol.st_name, end - symbol.st_name));
    }

    // Words 0 and 1 are the bucket and chain counts, then come the buckets, then the chains. The
    // limit is the section's size, which is stricter than the end of the file that ReadAt checks.
    const auto word = [&](std::uint64_t index) {
        if ((index + 1) * sizeof(Elf64_Word) > hash->sh_size) {
            throw std::runtime_error("the hash table is larger than its section");
        }
        return ReadAt<Elf64_Word>(image, hash->sh_offset + index * sizeof(Elf64_Word));
    };
    const std::uint32_t bucketCount = word(0);
    const std::uint32_t chainCount = word(1);
    // One chain entry per symbol also makes an index accepted by Chain valid for symbolNames,
    // which the tests index without a check of their own.
    if (bucketCount == 0 || chainCount != symbolCount) {
        throw std::runtime_error("the hash table has no buckets or not one chain entry per symbol");
    }
    for (std::uint64_t i = 0; i < bucketCount; ++i) {
        table.buckets.push_back(word(2 + i));
    }
    for (std::uint64_t i = 0; i < chainCount; ++i) {
        // Widened so that the sum cannot wrap in 32 bits. With 100 buckets these are words 2 to
        // 101 and the chains start at word 102.
        table.chains.push_back(word(2 + std::uint64_t{bucketCount} + i));
    }
    return table;
}

// ---- The tests ---------------------------------------------------------------

// Symbols not found where our hash looks: counted, the first few shown.
class Misses {
public:
    void Add(std::string what)
    {
        if (shown_.size() < 10) {
            shown_.push_back(std::move(what));
        }
        ++count_;
    }

    bool None() const { return count_ == 0; }

    std::string Report(std::size_t checked, std::size_t buckets) const
    {
        std::string report = std::to_string(count_) + " of " + std::to_string(checked) +
                             " symbols are not on the chain of bucket ElfHash % " + std::to_string(buckets) + ":";
        for (const std::string& what : shown_) {
            report += "\n  " + what;
        }
        return report;
    }

private:
    std::vector<std::string> shown_;
    std::size_t count_ = 0;
};

// The library is generated, linked and read once for all the tests.
class ElfLinkerOracle : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        try {
            const TemporaryFolder folder;
            const fs::path log = folder.Path() / "link.log";

            // A one-symbol link first: if even that fails, the toolchain
            // cannot build shared libraries here and there is no judge.
            WriteFileBytes(folder.Path() / "probe.s", AssemblySource({"probe"}));
            const ToolRun probe = LinkSharedLibrary(folder.Path() / "probe.s", folder.Path() / "probe.so", log);
            if (!probe.Succeeded()) {
                skipReason_ =
                    std::string("no toolchain to link a shared library: ") + compilerDriver + " " + probe.Describe();
                return;
            }

            names_ = SymbolNames();
            WriteFileBytes(folder.Path() / "symbols.s", AssemblySource(names_));
            const ToolRun link = LinkSharedLibrary(folder.Path() / "symbols.s", folder.Path() / "libsymbols.so", log);
            // The probe has shown that the toolchain works, so a failure now comes from the
            // generated source and fails the tests instead of skipping them.
            if (!link.Succeeded()) {
                failure_ =
                    std::string("linking the generated symbols failed: ") + compilerDriver + " " + link.Describe();
                return;
            }
            // The names are copied into the table, so it does not depend on the image, a temporary
            // that ends with this statement.
            table_ = ReadHashTable(ReadFileBytes(folder.Path() / "libsymbols.so"));
        } catch (const std::exception& error) {
            failure_ = error.what();
        }
    }

    static void TearDownTestSuite()
    {
        table_ = {};
        names_.clear();
    }

    void SetUp() override
    {
        // The skip has to come first: without a toolchain the table is empty, and the bucket check
        // below would report a failure instead.
        if (!skipReason_.empty()) {
            GTEST_SKIP() << skipReason_;
        }
        ASSERT_TRUE(failure_.empty()) << failure_;
        // With few buckets nearly any hash would land in the right chain.
        ASSERT_GE(table_.buckets.size(), 100U) << "the linker made too few buckets for the test to judge";
    }

    static inline std::vector<std::string> names_;
    static inline HashTable table_;  // no buckets until it is read
    static inline std::string skipReason_;
    static inline std::string failure_;
};

TEST_F(ElfLinkerOracle, EveryGeneratedNameIsOnTheChainOfItsElfHashBucket)
{
    const HashTable& table = table_;
    const std::unordered_set<std::string> exported(table.symbolNames.begin(), table.symbolNames.end());
    Misses misses;
    std::size_t highByteNames = 0;
    for (const std::string& name : names_) {
        // Stops the test here, as a symbol missing from the library would otherwise be counted as
        // a miss and blamed on the hash.
        ASSERT_TRUE(exported.contains(name)) << "the toolchain did not export " << VisibleBytes(name);
        const std::vector<std::uint32_t> chain = table.Chain(ElfHash(name));
        if (std::none_of(chain.begin(), chain.end(),
                         [&](std::uint32_t index) { return table.symbolNames[index] == name; })) {
            misses.Add(VisibleBytes(name) + ", ElfHash " + std::to_string(ElfHash(name)));
        }
        // Plain char may be signed, and then 0xFF would compare as -1; hence the cast. The fixed
        // names supply 128 single bytes and 189 filler runs, 317 in all, so the random names must
        // bring the rest of the required count.
        highByteNames +=
            std::any_of(name.begin(), name.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; }) ? 1
                                                                                                                  : 0;
    }
    EXPECT_TRUE(misses.None()) << misses.Report(names_.size(), table.buckets.size());
    // The judge has to have seen many names with bytes of 0x80 and above.
    EXPECT_GT(highByteNames, 1000U);
}

TEST_F(ElfLinkerOracle, EveryDynamicSymbolSitsOnTheChainOfItsOwnBucket)
{
    const HashTable& table = table_;
    // Strictly more, because .dynsym holds its reserved entry 0 on top of the generated names.
    ASSERT_GT(table.symbolNames.size(), names_.size());
    Misses misses;
    // Entry 0 is the reserved null symbol; its index marks the end of a chain, so it cannot be
    // found on one.
    for (std::uint32_t index = 1; index < table.symbolNames.size(); ++index) {
        const std::string& name = table.symbolNames[index];
        const std::vector<std::uint32_t> chain = table.Chain(ElfHash(name));
        // Looks for the index itself, not the name, so another entry of the same name cannot stand
        // in for this one.
        if (std::find(chain.begin(), chain.end(), index) == chain.end()) {
            misses.Add(".dynsym entry " + std::to_string(index) + ", " + VisibleBytes(name));
        }
    }
    EXPECT_TRUE(misses.None()) << misses.Report(table.symbolNames.size() - 1, table.buckets.size());
}

}  // namespace
