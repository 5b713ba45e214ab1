// The list's storage at sizes the short model runs never reach: lines by the
// ten thousand, lines of tens of kilobytes and more, lines holding CR LF and
// NUL, checked line by line and through the saved file against a plain
// sorted vector.

#include "hashcodes/CodeList.h"
#include "hashcodes/LineOrder.h"

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using hashcodes::CodeList;
using hashcodes::LinePrecedes;
using testing_support::ReadFileBytes;
using testing_support::TemporaryFolder;

class CodeListStorage : public ::testing::Test {
protected:
    void Add(const std::string& line)
    {
        const auto place = std::upper_bound(model.begin(), model.end(), line,
                                            [](const auto& a, const auto& b) { return LinePrecedes(a, b); });
        const auto expected = static_cast<std::size_t>(place - model.begin());
        model.insert(place, line);
        ASSERT_EQ(list.AddCodeLine(line), expected)
            << "line of " << line.size() << " bytes, " << model.size() << " lines";
    }

    ::testing::AssertionResult Agrees() const
    {
        if (list.Count() != model.size()) {
            return ::testing::AssertionFailure() << "Count() is " << list.Count() << ", expected " << model.size();
        }
        for (std::size_t i = 0; i < model.size(); ++i) {
            if (list.Line(i) != model[i]) {
                return ::testing::AssertionFailure()
                       << "Line(" << i << ") has " << list.Line(i).size() << " bytes, expected " << model[i].size()
                       << " bytes: \"" << model[i].substr(0, 40) << "\"";
            }
        }
        return ::testing::AssertionSuccess();
    }

    void ExpectSavedFileAgrees()
    {
        std::string expected;
        for (const std::string& line : model) {
            expected += line;
            expected += "\r\n";
        }
        const auto path = folder.Path() / "codes.txt";
        list.SaveCodeLines(path);
        const std::string saved = ReadFileBytes(path);
        ASSERT_EQ(saved.size(), expected.size());
        EXPECT_TRUE(saved == expected) << "the saved file differs from the lines in order";
    }

    std::string RandomWord(std::size_t shortest, std::size_t longest)
    {
        std::uniform_int_distribution<std::size_t> length(shortest, longest);
        std::uniform_int_distribution<int> letter(0, 51);
        std::string word(length(random), ' ');
        for (char& ch : word) {
            const int value = letter(random);
            ch = static_cast<char>(value < 26 ? 'a' + value : 'A' + value - 26);
        }
        return word;
    }

    TemporaryFolder folder;
    CodeList list;
    std::vector<std::string> model;
    std::mt19937 random{20261222};
};

TEST_F(CodeListStorage, LinesInSortedOrderAreAppended)
{
    for (int n = 0; n < 20000; ++n) {
        char line[32];
        std::snprintf(line, sizeof line, "name%06d = $%08X", n, static_cast<unsigned>(n * 2654435761U));
        Add(line);
    }
    EXPECT_TRUE(Agrees());
    ExpectSavedFileAgrees();
}

TEST_F(CodeListStorage, EachLineGoingFirstIsPutInFront)
{
    for (int n = 20000; n > 0; --n) {
        char line[32];
        std::snprintf(line, sizeof line, "name%06d", n);
        Add(line);
        ASSERT_EQ(list.Line(0), line);
    }
    EXPECT_TRUE(Agrees());
    ExpectSavedFileAgrees();
}

TEST_F(CodeListStorage, LinesAtRandomPlacesStayInOrder)
{
    for (int n = 1; n <= 40000; ++n) {
        Add(RandomWord(0, 40));
        if (n % 5000 == 0) {
            ASSERT_TRUE(Agrees()) << "after " << n << " lines";
        }
    }
    ExpectSavedFileAgrees();
}

TEST_F(CodeListStorage, LongLinesAmongShortOnes)
{
    for (int n = 0; n < 6000; ++n) {
        Add(RandomWord(10, 30));
    }
    // Lengths about the one at which a line stops sharing room with others,
    // and far beyond it; each put between two short lines, and then short
    // lines put right before and after it.
    const std::size_t lengths[] = {16380, 16381, 16382, 16383, 16384, 20000, 70000, 1 << 20};
    for (const std::size_t length : lengths) {
        for (int copy = 0; copy < 3; ++copy) {
            const std::string longLine = RandomWord(length, length);
            Add(longLine);
            Add(longLine);
            Add(longLine.substr(0, 12));
            Add(longLine + "z");
            Add(longLine.substr(0, length - 1));
        }
        ASSERT_TRUE(Agrees()) << "after lines of " << length << " bytes";
    }
    // Long lines at both ends of the list.
    Add(std::string(30000, '!'));
    Add(std::string(30000, '~'));
    for (int n = 0; n < 3000; ++n) {
        Add(RandomWord(10, 30));
    }
    EXPECT_TRUE(Agrees());
    ExpectSavedFileAgrees();
}

TEST_F(CodeListStorage, LinesHoldingLineBreaksAndNulKeepEveryByte)
{
    const std::string odd[] = {
        "", "\r\n", "a\r\nb", "ends\r\n", "\r", "\n", std::string("nul\0", 4), std::string("\0\r\n\0", 4), "\r\n\r\n"};
    for (int round = 0; round < 3000; ++round) {
        for (const std::string& text : odd) {
            Add(RandomWord(0, 3) + text);
        }
    }
    EXPECT_TRUE(Agrees());
    ExpectSavedFileAgrees();
}

TEST_F(CodeListStorage, ClearingALargeListStartsAfresh)
{
    for (int n = 0; n < 20000; ++n) {
        Add(RandomWord(5, 25));
    }
    Add(std::string(100000, 'q'));
    list.ClearCodeLines();
    model.clear();
    EXPECT_EQ(list.Count(), 0U);
    EXPECT_THROW((void)list.Line(0), std::out_of_range);
    ExpectSavedFileAgrees();
    for (int n = 0; n < 5000; ++n) {
        Add(RandomWord(5, 25));
    }
    EXPECT_TRUE(Agrees());
    ExpectSavedFileAgrees();
}

// One long line, which has a block of its own, at each place of a short
// list, added after the short lines and before them.
TEST_F(CodeListStorage, LongLineStandsInItsPlaceInAShortList)
{
    struct Place {
        const char* what;
        std::vector<std::string> shortLines;
        char longLineStart;
        std::size_t index;
    };
    const std::vector<std::string> five{"b = $00000062", "d = $00000064", "f = $00000066", "h = $00000068",
                                        "j = $0000006A"};
    const Place places[] = {
        {"second of two", {"b = $00000062", "d = $00000064"}, 'c', 1},
        {"alone", {}, 'c', 0},
        {"first", five, 'a', 0},
        {"second", five, 'c', 1},
        {"in the middle", five, 'e', 2},
        {"in the last line's place", five, 'i', 4},
        {"after the last", five, 'k', 5},
    };
    // Just past the length at which a line stops sharing room with others,
    // and well past it.
    for (const std::size_t length : {std::size_t{16383}, std::size_t{20001}}) {
        for (const Place& place : places) {
            for (const bool longLineFirst : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "a line of " << length << " bytes " << place.what << ", added "
                                                  << (longLineFirst ? "before" : "after") << " the short lines");
                const std::string longLine = place.longLineStart + std::string(length - 1, 'x');
                list.ClearCodeLines();
                model.clear();
                if (longLineFirst) {
                    Add(longLine);
                }
                for (const std::string& line : place.shortLines) {
                    Add(line);
                }
                if (!longLineFirst) {
                    Add(longLine);
                    EXPECT_EQ(list.Line(place.index), longLine);
                }
                std::vector<std::string> expected = place.shortLines;
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(place.index), longLine);
                EXPECT_EQ(model, expected);
                EXPECT_TRUE(Agrees());
                ExpectSavedFileAgrees();
            }
        }
    }
}

TEST_F(CodeListStorage, LinePastTheEndIsOutOfRange)
{
    for (int n = 0; n < 5000; ++n) {
        Add(RandomWord(5, 25));
    }
    EXPECT_NO_THROW((void)list.Line(4999));
    EXPECT_THROW((void)list.Line(5000), std::out_of_range);
    EXPECT_THROW((void)list.Line(static_cast<std::size_t>(-1)), std::out_of_range);
}

}  // namespace
