// Long random runs of adding, clearing and saving, checked step by step
// against the reference list: lines drawn to make the order's corner cases
// common, lines about the length at which a line gets a block of its own
// and far beyond it, lines holding CR, LF and NUL, clears of lists of every
// size, and saves of the list over one file.

#include "hashcodes/CodeList.h"

#include "ReferenceList.h"
#include "TemporaryFolder.h"
#include "VisibleBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using hashcodes::CodeList;
using reference::Holds;
using reference::ReferenceList;
using reference::SavesAs;
using testing_support::TemporaryFolder;
using testing_support::VisibleBytes;

// Lines drawn to make the order's corner cases common: a small alphabet of
// letters of both cases, the bytes just outside A-Z and a-z, NUL, CR, LF,
// control bytes and bytes of 0x80 and above; words long enough that a list
// of thousands fills several blocks; texts holding line breaks and NUL;
// repeats and case twins of lines already present; prefixes and extensions
// of them; and empty lines.
class LineSource {
public:
    explicit LineSource(std::uint32_t seed) : random_(seed) {}

    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

    std::string Next(const std::vector<std::string>& present)
    {
        const std::size_t kind = Below(100);
        if (present.empty() || kind < 20) {
            return Fresh();
        }
        if (kind < 28) {
            return Word(10, 30);
        }
        if (kind < 34) {
            return Fresh() + Broken();
        }
        std::string line = present[Below(present.size())];
        if (kind < 57) {
            return line;
        }
        if (kind < 74) {
            for (char& ch : line) {
                if (Below(2) == 0 && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) {
                    ch = static_cast<char>(ch ^ 0x20);
                }
            }
            return line;
        }
        if (kind < 84) {
            return line.substr(0, Below(line.size() + 1));
        }
        if (kind < 92) {
            return line + Fresh();
        }
        return "";
    }

    // A line about the length at which a line stops sharing a block, longer
    // than a block, or now and then a mebibyte long, and lines that sort
    // right next to it: itself again, a short prefix, itself one byte longer
    // and one byte shorter.
    std::vector<std::string> LongLineAndNeighbours()
    {
        static constexpr std::size_t lengths[] = {16380, 16381, 16382, 16383, 16384, 20000, 70000};
        const std::size_t length = Below(16) == 0 ? std::size_t{1} << 20 : lengths[Below(std::size(lengths))];
        const std::string line = Word(length, length);
        return {line, line, line.substr(0, 12), line + "z", line.substr(0, length - 1)};
    }

    // How many lines the list holds when it is next cleared: mostly up to
    // two hundred, now and then thousands.
    std::size_t ClearAt() { return Below(16) == 0 ? 1000 + Below(3000) : Below(200); }

private:
    std::string Fresh()
    {
        static constexpr std::string_view alphabet("aAbBzZ@[_`{\0\x01\r\n 0\x7F\x80\xC1\xFF", 21);
        std::string line(Below(7), '\0');
        for (char& ch : line) {
            ch = Below(8) == 0 ? static_cast<char>(Below(256)) : alphabet[Below(alphabet.size())];
        }
        return line;
    }

    std::string Word(std::size_t shortest, std::size_t longest)
    {
        std::string word(shortest + Below(longest - shortest + 1), ' ');
        for (char& ch : word) {
            const std::size_t letter = Below(52);
            ch = static_cast<char>(letter < 26 ? 'a' + letter : 'A' + letter - 26);
        }
        return word;
    }

    std::string Broken()
    {
        static const std::string texts[] = {
            "\r\n", "a\r\nb", "ends\r\n", "\r", "\n", std::string("nul\0", 4), std::string("\0\r\n\0", 4), "\r\n\r\n"};
        return texts[Below(std::size(texts))];
    }

    std::mt19937 random_;
};

class CodeListRandomRuns : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(CodeListRandomRuns, AgreeWithTheReferenceList)
{
    const std::uint32_t seed = GetParam();
    const TemporaryFolder folder;
    const auto file = folder.Path() / "codes.txt";
    constexpr int steps = 9000;

    CodeList list;
    ReferenceList model;
    LineSource source(seed);
    // The first list grows to thousands of lines before it is cleared.
    std::size_t clearAt = 4000;
    // How often the run met the cases it is there for.
    int caseTwins = 0;
    int repeats = 0;
    int emptyLines = 0;
    int brokenLines = 0;
    int longLines = 0;
    int emptySaves = 0;
    int clears = 0;
    std::size_t largestCleared = 0;

    const auto add = [&](const std::string& line, int step) {
        caseTwins += model.HasCaseTwinOf(line) ? 1 : 0;
        repeats += std::find(model.Lines().begin(), model.Lines().end(), line) != model.Lines().end() ? 1 : 0;
        emptyLines += line.empty() ? 1 : 0;
        brokenLines += line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos ? 1 : 0;
        const std::size_t expected = model.Add(line);
        const std::size_t index = list.AddCodeLine(line);
        ASSERT_EQ(index, expected) << "adding " << VisibleBytes(line) << ", seed " << seed << " step " << step;
        ASSERT_EQ(list.Line(index), line) << "seed " << seed << " step " << step;
    };

    for (int step = 0; step < steps; ++step) {
        // An empty list is saved often: a quarter of the steps it lasts.
        // Saves are rarer once the file is over 64 KiB.
        const std::size_t saves = model.FileSize() < (64U << 10) ? 35 : 2;
        const std::size_t operation = model.Lines().empty() && source.Below(4) == 0 ? 0 : source.Below(1000);
        if (model.Lines().size() >= clearAt) {
            ASSERT_TRUE(Holds(list, model.Lines())) << "seed " << seed << " step " << step;
            largestCleared = std::max(largestCleared, model.Lines().size());
            list.ClearCodeLines();
            // Clearing an empty list does nothing.
            if (source.Below(4) == 0) {
                list.ClearCodeLines();
            }
            model.Clear();
            ASSERT_EQ(list.Count(), 0U) << "seed " << seed << " step " << step;
            ASSERT_THROW((void)list.Line(0), std::out_of_range) << "seed " << seed << " step " << step;
            ++clears;
            clearAt = source.ClearAt();
        } else if (operation < saves) {
            // The same file every time, so a shorter list after a longer
            // one shows whether the old bytes are gone.
            ASSERT_TRUE(SavesAs(list, model.Lines(), file)) << "seed " << seed << " step " << step;
            emptySaves += model.Lines().empty() ? 1 : 0;
        } else if (operation < saves + 2) {
            for (const std::string& line : source.LongLineAndNeighbours()) {
                add(line, step);
            }
            ++longLines;
        } else {
            add(source.Next(model.Lines()), step);
        }
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        // The whole list often while it is small, and now and then once it
        // holds megabytes.
        if (step % (model.FileSize() < (1U << 20) ? 16 : 256) == 0) {
            ASSERT_TRUE(Holds(list, model.Lines())) << "seed " << seed << " step " << step;
        }
    }
    EXPECT_TRUE(Holds(list, model.Lines())) << "seed " << seed;

    EXPECT_GT(caseTwins, 100) << "seed " << seed;
    EXPECT_GT(repeats, 100) << "seed " << seed;
    EXPECT_GT(emptyLines, 100) << "seed " << seed;
    EXPECT_GT(brokenLines, 100) << "seed " << seed;
    EXPECT_GT(longLines, 3) << "seed " << seed;
    EXPECT_GT(clears, 5) << "seed " << seed;
    EXPECT_GE(largestCleared, 4000U) << "seed " << seed;
    EXPECT_GT(emptySaves, 0) << "seed " << seed;
}

INSTANTIATE_TEST_SUITE_P(Seeds, CodeListRandomRuns,
                         ::testing::Values(1U, 2U, 7U, 1234U, 20260101U, 20261222U, 4000000000U));

}  // namespace
