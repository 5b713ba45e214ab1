// SortLines against the order it must give, LinePrecedes: the corner cases
// of that order, each also with every line many times over so that the
// lines fill groups large enough to be split byte by byte rather than
// compared, and random lines beside std::sort with LinePrecedes.

#include "hashcodes/LineOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;

std::vector<std::string> Sorted(std::vector<std::string> lines)
{
    std::vector<std::string_view> views(lines.begin(), lines.end());
    hashcodes::SortLines(views);
    return {views.begin(), views.end()};
}

std::vector<std::string> EachTimes(const std::vector<std::string>& lines, std::size_t times)
{
    std::vector<std::string> repeated;
    for (const std::string& line : lines) {
        repeated.insert(repeated.end(), times, line);
    }
    return repeated;
}

TEST(SortLines, CornerCasesOfTheOrder)
{
    const std::string prefix = "0123456789abcdeFGHIJ";  // more than two words
    struct Case {
        const char* what;
        std::vector<std::string> sorted;
    };
    const Case cases[] = {
        {"letters without case, capitals first among equals", {"ABC", "abc", "apple", "Banana", "cherry"}},
        {"a prefix first, the empty line first of all", {"", "a", "Ab", "aB", "abc"}},
        {"equal but for case: plain bytes", {"AB", "Ab", "aB", "ab"}},
        {"the bytes around the letters are not folded",
         {"\0"s, "@", "[", "_", "`", "A", "z", "{", "\x7F", "\x80", "\xC1", "\xDA", "\xE1", "\xFA", "\xFF"}},
        {"NUL and bytes below a space after a prefix", {"a", "a\0"s, "a\x01", "a\t", "a ", "aa"}},
        {"a long shared prefix, differences at a word's last and first byte",
         {"01234566zzz", "012345677zz", prefix + "6", prefix + "7", prefix + "a1", prefix + "b", prefix + "B0"}},
        {"case changing across a word boundary", {"XXXXXXXA1", "xxxxxxxA2", "XXXXXXXa3", "xxxxxxxxA"}},
        {"lines equal far out, one a prefix of the other", {prefix + prefix, prefix + prefix + "\0"s}},
        {"code lines: a text before a longer one that it starts",
         {"a\ta = $000061F1", "a = $00000061", "ab = $00000672"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> shuffled = c.sorted;
        std::reverse(shuffled.begin(), shuffled.end());
        EXPECT_EQ(Sorted(shuffled), c.sorted) << c.what;
        // Each line 60 times: every group is split byte by byte first.
        EXPECT_EQ(Sorted(EachTimes(shuffled, 60)), EachTimes(c.sorted, 60)) << c.what << ", each line 60 times";
        for (std::size_t i = 0; i + 1 < c.sorted.size(); ++i) {
            EXPECT_TRUE(hashcodes::LinePrecedes(c.sorted[i], c.sorted[i + 1])) << c.what << ": line " << i;
        }
    }
}

// Lines made of the bytes where folding and comparing go wrong, with a few
// prefixes in common of lengths about a word's, at many sizes of group.
TEST(SortLines, RandomLinesAsStdSortWithLinePrecedes)
{
    const std::string alphabet = "aAzZ@[`{_ \t\x80\xC1\xE1\xFF"s + '\0';
    for (const unsigned seed : {1U, 2U, 3U, 4U, 5U, 6U}) {
        std::mt19937 random(seed);
        const auto some = [&](std::size_t most) {
            std::string text(random() % (most + 1), ' ');
            for (char& ch : text) {
                ch = alphabet[random() % alphabet.size()];
            }
            return text;
        };
        std::vector<std::string> prefixes;
        for (std::size_t length : {0, 3, 7, 8, 9, 16, 40}) {
            prefixes.push_back(some(length));
            prefixes.back().resize(length, 'q');
        }
        const std::size_t count = std::size_t{1} << (6 + 2 * seed);
        std::vector<std::string> lines;
        lines.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            lines.push_back(prefixes[random() % prefixes.size()] + some(seed % 2 == 0 ? 3 : 12));
        }
        std::vector<std::string> expected = lines;
        std::sort(expected.begin(), expected.end(), hashcodes::LinePrecedes);
        EXPECT_EQ(Sorted(lines), expected) << "seed " << seed << ", " << count << " lines";
    }
}

TEST(SortLines, NoLinesAndOneLine)
{
    EXPECT_EQ(Sorted({}), std::vector<std::string>{});
    EXPECT_EQ(Sorted({"only"}), std::vector<std::string>{"only"});
}

}  // namespace
