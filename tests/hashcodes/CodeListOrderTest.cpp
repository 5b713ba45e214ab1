/*
 * Checks the order a CodeList keeps: bytes compared with capitals folded to lower case, ties
 * settled by the unfolded bytes, and a new line placed after the equal ones already there. The
 * tests fill lists through AddCodeLine and read them back by index, mostly through two helpers
 * that turn a vector into a list and a list into a vector. SortLines is held to the same order, so
 * sorting a batch and adding line by line must agree. Each test has its own list, so no state is
 * shared.
 */
#include "hashcodes/CodeList.h"
#include "hashcodes/ElfHash.h"
#include "hashcodes/LineOrder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using hashcodes::CodeList;

std::vector<std::string> LinesOf(const CodeList& list)
{
    std::vector<std::string> lines;
    lines.reserve(list.Count());
    for (std::size_t i = 0; i < list.Count(); ++i) {
        lines.emplace_back(list.Line(i));
    }
    return lines;
}

CodeList ListOf(const std::vector<std::string>& added)
{
    CodeList list;
    for (const auto& line : added) {
        list.AddCodeLine(line);
    }
    return list;
}

TEST(CodeListOrder, SortedWhateverTheOrderOfAdding)
{
    struct Case {
        const char* what;
        std::vector<std::string> added;
        std::vector<std::string> shown;
    };
    // '_' is 0x5F, above 'A' at 0x41 but below 'a' at 0x61, so it goes first only if letters are
    // folded to lower case.
    const Case cases[] = {
        {"case folded, capitals first among equals",
         {"abc = $00006783", "ABC = $00004563"},
         {"ABC = $00004563", "abc = $00006783"}},
        {"letters compared without case", {"Banana", "apple", "cherry"}, {"apple", "Banana", "cherry"}},
        {"punctuation between Z and a goes before letters", {"b", "_a", "A"}, {"_a", "A", "b"}},
        {"a prefix first", {"abc", "ab", "a", ""}, {"", "a", "ab", "abc"}},
        {"bytes of 0x80 and above after ASCII", {"\xE9", "z", "\x80"}, {"z", "\x80", "\xE9"}},
        {"NUL is the lowest byte", {"a", std::string("\0", 1), " "}, {std::string("\0", 1), " ", "a"}},
        {"duplicates stand together", {"b", "a", "b", "c", "b"}, {"a", "b", "b", "b", "c"}},
        {"mixed case ties by bytes", {"aB", "Ab", "ab", "AB"}, {"AB", "Ab", "aB", "ab"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinesOf(ListOf(c.added)), c.shown) << c.what;
    }
}

TEST(CodeListOrder, AddReturnsTheIndexTheLineNowHas)
{
    CodeList list;
    EXPECT_EQ(list.AddCodeLine("m"), 0U);
    EXPECT_EQ(list.AddCodeLine("z"), 1U);
    EXPECT_EQ(list.AddCodeLine("a"), 0U);
    // An equal line goes after the ones already present.
    EXPECT_EQ(list.AddCodeLine("m"), 2U);
    // M equals m once folded, and 0x4D is below 0x6D, so it goes before both of them, to index 1.
    EXPECT_EQ(list.AddCodeLine("M"), 1U);
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"a", "M", "m", "m", "z"}));
}

TEST(CodeListOrder, ClearEmptiesAndTheListIsUsableAfter)
{
    CodeList list = ListOf({"x", "y"});
    list.ClearCodeLines();
    EXPECT_EQ(list.Count(), 0U);
    list.ClearCodeLines();
    EXPECT_EQ(list.Count(), 0U);
    list.AddCodeLine(hashcodes::CodeLine("abc"));
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"abc = $00006783"}));
}

TEST(CodeListOrder, SortLinesGivesTheOrderTheListHolds)
{
    // Short lines of few bytes: many equal ones, and many equal but for case.
    std::mt19937 random(7);
    const std::string_view alphabet = "aAbB_ \x80";
    std::vector<std::string> added;
    for (int i = 0; i < 2000; ++i) {
        // Lengths run from 0 to 4, so about 400 of the 2000 lines are empty.
        std::string line(random() % 5, ' ');
        for (char& ch : line) {
            ch = alphabet[random() % alphabet.size()];
        }
        added.push_back(line);
    }
    // The views point into added, which must stay unchanged for as long as sorted is read.
    std::vector<std::string_view> sorted(added.begin(), added.end());
    hashcodes::SortLines(sorted);
    EXPECT_EQ(std::vector<std::string>(sorted.begin(), sorted.end()), LinesOf(ListOf(added)));
}

TEST(CodeListOrder, LineOutsideTheListThrows)
{
    const CodeList list = ListOf({"only"});
    EXPECT_THROW((void)list.Line(1), std::out_of_range);
}

}  // namespace
