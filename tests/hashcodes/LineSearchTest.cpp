// Type-ahead's search: the first line at or after a place, going round, that
// starts with the typed text, ASCII letters compared without case.

#include "hashcodes/CodeList.h"
#include "hashcodes/LineSearch.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using hashcodes::CodeList;
using hashcodes::NextLineStartingWith;

CodeList ListOf(const std::vector<std::string>& lines)
{
    CodeList list;
    for (const std::string& line : lines) {
        list.AddCodeLine(line);
    }
    return list;
}

// The search as a plain walk down the list from `from`, round to the top.
std::optional<std::size_t> ByWalking(const CodeList& list, std::string_view prefix, std::size_t from)
{
    const auto folded = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto starts = [&](std::string_view line) {
        if (line.size() < prefix.size()) {
            return false;
        }
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (folded(line[i]) != folded(prefix[i])) {
                return false;
            }
        }
        return true;
    };
    for (std::size_t step = 0; step < list.Count(); ++step) {
        const std::size_t row = (from + step) % list.Count();
        if (starts(list.Line(row))) {
            return row;
        }
    }
    return std::nullopt;
}

TEST(NextLineStartingWith, LandsOnTheFirstMatchAtOrAfterThePlace)
{
    // Sorted: _start, ABC, abc, abd, apple, b, Banana, bb, bbb, c, then E
    // acute and e acute (0xC3 0x89, 0xC3 0xA9).
    const CodeList list =
        ListOf({"abd", "apple", "b", "Banana", "bb", "bbb", "c", "_start", "abc", "ABC", "\xC3\xA9", "\xC3\x89"});
    struct Case {
        const char* what;
        std::string_view prefix;
        std::size_t from;
        std::optional<std::size_t> row;
    };
    const Case cases[] = {
        {"the first of several", "a", 0, 1},
        {"case ignored, capitals first among ties", "AB", 0, 1},
        {"ties: the place itself when it matches", "abc", 2, 2},
        {"the next match after the place", "a", 3, 3},
        {"round past the end to the top", "a", 9, 1},
        {"from the last line round", "_", 11, 0},
        {"a whole line as the prefix", "bbb", 0, 8},
        {"a prefix longer than some lines that start like it", "bbbb", 0, std::nullopt},
        {"longer than a line it extends", "abcd", 0, std::nullopt},
        {"no line starts so", "x", 4, std::nullopt},
        {"a letter that sorts between", "ba", 0, 6},
        {"punctuation before letters", "_s", 5, 0},
        {"only ASCII letters are folded", "\xC3\xA9", 0, 11},
        {"the capital is another byte", "\xC3\x89", 11, 10},
        {"the empty prefix matches the place", "", 5, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextLineStartingWith(list, c.prefix, c.from), c.row) << c.what;
        EXPECT_EQ(ByWalking(list, c.prefix, c.from), c.row) << c.what << " (by walking)";
    }
}

TEST(NextLineStartingWith, AnEmptyListHasNoMatch)
{
    EXPECT_EQ(NextLineStartingWith(CodeList(), "a", 0), std::nullopt);
    EXPECT_EQ(NextLineStartingWith(CodeList(), "", 0), std::nullopt);
}

TEST(NextLineStartingWith, AgreesWithAWalkDownTheList)
{
    // Short lines of few distinct bytes, so that prefixes, ties and lines
    // shorter than a prefix are common; and bytes that sort around the
    // letters and their capitals.
    const std::string alphabet = std::string("aAbB_Z[`\x80\xE9", 10) + std::string(1, '\0');
    std::mt19937 random(17);
    const auto text = [&](std::size_t most) {
        std::string made(std::uniform_int_distribution<std::size_t>(0, most)(random), ' ');
        for (char& c : made) {
            c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        }
        return made;
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> lines(std::uniform_int_distribution<int>(1, 40)(random));
        for (std::string& line : lines) {
            line = text(4);
        }
        const CodeList list = ListOf(lines);
        for (int probe = 0; probe < 20; ++probe) {
            const std::string prefix = text(3);
            const std::size_t from = std::uniform_int_distribution<std::size_t>(0, list.Count() - 1)(random);
            ASSERT_EQ(NextLineStartingWith(list, prefix, from), ByWalking(list, prefix, from))
                << "prefix of " << prefix.size() << " bytes from " << from << " in " << list.Count() << " lines";
        }
    }
}

}  // namespace
