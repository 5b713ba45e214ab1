// The list's storage where the random runs seldom go: lines by the ten
// thousand, added in orders that fill its blocks in each way, and one long
// line, which has a block of its own, at each place of a short list.
// Checked line by line and through the saved file.

#include "hashcodes/CodeList.h"

#include "ReferenceList.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using hashcodes::CodeList;
using reference::Holds;
using reference::KeyOf;
using reference::SavesAs;
using reference::Sorted;
using reference::SortKey;
using reference::SortsBefore;
using testing_support::TemporaryFolder;

// Both bounds are inclusive, so a shortest of 0 can give an empty word. Of the 52 letter values, 0
// to 25 become a to z and 26 to 51 become A to Z.
std::string RandomWord(std::mt19937& random, std::size_t shortest, std::size_t longest)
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

// Whether the line stands at index, after every line that does not sort
// after it and before every line that it sorts before.
::testing::AssertionResult PlacedAt(const CodeList& list, std::size_t index, const std::string& line)
{
    // The bound is tested first because Line throws for an index outside the list, which would
    // hide the message below.
    if (index >= list.Count() || list.Line(index) != line) {
        return ::testing::AssertionFailure() << "the line is not at the index returned, " << index;
    }
    const SortKey key = KeyOf(line);
    // The two neighbours are held to different rules: the one above may be equal, the one below
    // must sort strictly after. Adding a second m to a, m, z therefore passes at index 2 and fails
    // at index 1, where the line below is an equal m.
    if (index > 0 && SortsBefore(key, KeyOf(list.Line(index - 1)))) {
        return ::testing::AssertionFailure() << "the line at " << index << " sorts before the one above it";
    }
    if (index + 1 < list.Count() && !SortsBefore(key, KeyOf(list.Line(index + 1)))) {
        return ::testing::AssertionFailure() << "the line at " << index << " does not sort before the one below it";
    }
    return ::testing::AssertionSuccess();
}

// How the n-th of count lines is made.
struct Growth {
    const char* name;
    int count;
    // Called with n from 0 to count - 1 in order. The generator is shared by all calls of one run,
    // so a random line depends on the calls before it.
    std::string (*line)(int n, std::mt19937& random);
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter instead
// of its raw bytes.
void PrintTo(const Growth& growth, std::ostream* out)
{
    *out << growth.name;
}

class CodeListGrowth : public ::testing::TestWithParam<Growth> {};

TEST_P(CodeListGrowth, EveryLineStaysInOrderAndIsSaved)
{
    const Growth& growth = GetParam();
    const TemporaryFolder folder;
    std::mt19937 random(20261222);
    CodeList list;
    std::vector<std::string> added;
    for (int n = 0; n < growth.count; ++n) {
        std::string line = growth.line(n, random);
        const std::size_t index = list.AddCodeLine(line);
        ASSERT_TRUE(PlacedAt(list, index, line)) << "line " << n;
        added.push_back(std::move(line));
        // PlacedAt sees only the new line and its neighbours, so damage elsewhere shows up here,
        // in a full comparison made eight times a run: every 2500 lines for a count of 20000. A
        // count below 8 would make the divisor zero.
        if ((n + 1) % (growth.count / 8) == 0) {
            ASSERT_TRUE(Holds(list, Sorted(added))) << "after " << n + 1 << " lines";
        }
    }
    const std::vector<std::string> expected = Sorted(added);
    EXPECT_TRUE(Holds(list, expected));
    EXPECT_TRUE(SavesAs(list, expected, folder.Path() / "codes.txt"));
    EXPECT_THROW((void)list.Line(list.Count()), std::out_of_range);
    // The largest index there is: a bound check that added one to it would wrap to 0 and let it
    // through.
    EXPECT_THROW((void)list.Line(static_cast<std::size_t>(-1)), std::out_of_range);
}

std::string SortedName(int n, std::mt19937& /*random*/)
{
    // The longest line is 4 + 6 + 4 + 8 = 22 characters and a NUL, which fits. The zero-padded
    // number makes the order of the names the order of n, so each line goes last; the product
    // wraps modulo 2^32 and cannot affect the order, as no two names are equal.
    char line[32];
    std::snprintf(line, sizeof line, "name%06d = $%08X", n, static_cast<unsigned>(n) * 2654435761U);
    return line;
}

std::string FallingName(int n, std::mt19937& /*random*/)
{
    char line[32];
    // Counts down from 20000 to 1 over the 20000 calls, so each line sorts before all earlier ones
    // and goes to index 0.
    std::snprintf(line, sizeof line, "name%06d", 20000 - n);
    return line;
}

std::string Word(int /*n*/, std::mt19937& random)
{
    return RandomWord(random, 0, 40);
}

std::string WithLineBreaksOrNul(int n, std::mt19937& random)
{
    // The lengths given to std::string keep the NULs, which would otherwise end the text early.
    // 27000 lines use each of the nine endings 3000 times, and about a quarter of those have no
    // letters in front, so equal lines are common.
    const std::string odd[] = {
        "", "\r\n", "a\r\nb", "ends\r\n", "\r", "\n", std::string("nul\0", 4), std::string("\0\r\n\0", 4), "\r\n\r\n"};
    return RandomWord(random, 0, 3) + odd[n % std::size(odd)];
}

INSTANTIATE_TEST_SUITE_P(Orders, CodeListGrowth,
                         ::testing::Values(Growth{"EachAppendedInSortedOrder", 20000, SortedName},
                                           Growth{"EachGoingFirst", 20000, FallingName},
                                           Growth{"AtRandomPlaces", 40000, Word},
                                           Growth{"HoldingLineBreaksAndNul", 27000, WithLineBreaksOrNul}),
                         [](const ::testing::TestParamInfo<Growth>& info) { return std::string(info.param.name); });

TEST(CodeListLongLine, StandsInItsPlaceInAShortList)
{
    // The short lines must be listed in sorted order, because the expected list is made by
    // inserting the long line at index without sorting.
    struct Place {
        const char* what;
        std::vector<std::string> shortLines;
        char longLineStart;
        std::size_t index;
    };
    // Every other letter is left out, so a long line starting with a, c, e, i or k has one
    // definite place.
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
    const TemporaryFolder folder;
    // Just past the length at which a line stops sharing room with others,
    // and well past it.
    for (const std::size_t length : {std::size_t{16383}, std::size_t{20001}}) {
        for (const Place& place : places) {
            for (const bool longLineFirst : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "a line of " << length << " bytes " << place.what << ", added "
                                                  << (longLineFirst ? "before" : "after") << " the short lines");
                // One starting character and length - 1 fillers give exactly length bytes. The
                // first byte alone decides the place, since no short line starts with it.
                const std::string longLine = place.longLineStart + std::string(length - 1, 'x');
                CodeList list;
                if (longLineFirst) {
                    list.AddCodeLine(longLine);
                }
                for (const std::string& line : place.shortLines) {
                    list.AddCodeLine(line);
                }
                if (!longLineFirst) {
                    // Only checked when the long line comes last. Added first, it goes into an
                    // empty list at index 0 and moves as short lines arrive before it.
                    EXPECT_EQ(list.AddCodeLine(longLine), place.index);
                }
                std::vector<std::string> expected = place.shortLines;
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(place.index), longLine);
                EXPECT_TRUE(Holds(list, expected));
                EXPECT_TRUE(SavesAs(list, expected, folder.Path() / "codes.txt"));
            }
        }
    }
}

}  // namespace
