// How much of a line a row paints: a bounded start and end of its bytes,
// never a piece of a character; what is copied is the whole line.

#include "ui/CodeListModel.h"
#include "ui/TextEnds.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(Utf8Prefix, CutsBeforeACharacterNeverInsideOne)
{
    struct Case {
        std::string_view text;
        std::size_t most;
        std::string_view prefix;
    };
    const Case cases[] = {
        {"", 4, ""},
        {"abc", 4, "abc"},
        {"abcd", 4, "abcd"},
        {"abcde", 4, "abcd"},
        {"abc", 0, ""},
        // Two-byte e acute: the cut falls after it, or inside it.
        {"ab\xC3\xA9z", 4, "ab\xC3\xA9"},
        {"abc\xC3\xA9", 4, "abc"},
        // Three-byte CJK character, cut after each of its bytes.
        {"a\xE6\x97\xA5z", 1, "a"},
        {"a\xE6\x97\xA5z", 2, "a"},
        {"a\xE6\x97\xA5z", 3, "a"},
        {"a\xE6\x97\xA5z", 4, "a\xE6\x97\xA5"},
        // Four-byte emoji, cut inside it at each place.
        {"\xF0\x9F\x98\x80!", 1, ""},
        {"\xF0\x9F\x98\x80!", 2, ""},
        {"\xF0\x9F\x98\x80!", 3, ""},
        {"\xF0\x9F\x98\x80!", 4, "\xF0\x9F\x98\x80"},
        {"x\xF0\x9F\x98\x80", 4, "x"},
        // Not UTF-8: stray continuation bytes are cut where the count ends.
        {"\x80\x80\x80\x80\x80", 3, "\x80\x80\x80"},
        {"a\x80\x80\x80\x80", 4, "a\x80\x80\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::Utf8Prefix(c.text, c.most), c.prefix) << "most " << c.most << " of " << c.text.size();
    }
}

TEST(Utf8Suffix, CutsAfterACharacterNeverInsideOne)
{
    struct Case {
        std::string_view text;
        std::size_t most;
        std::string_view suffix;
    };
    const Case cases[] = {
        {"", 4, ""},
        {"abc", 4, "abc"},
        {"abcd", 4, "abcd"},
        {"abcde", 4, "bcde"},
        {"abc", 0, ""},
        // Two-byte e acute: the cut falls before it, or inside it.
        {"a\xC3\xA9yz", 4, "\xC3\xA9yz"},
        {"\xC3\xA9xyz", 4, "xyz"},
        // Three-byte CJK character, cut before each of its bytes.
        {"a\xE6\x97\xA5z", 1, "z"},
        {"a\xE6\x97\xA5z", 2, "z"},
        {"a\xE6\x97\xA5z", 3, "z"},
        {"a\xE6\x97\xA5z", 4, "\xE6\x97\xA5z"},
        // Four-byte emoji, cut inside it at each place.
        {"!\xF0\x9F\x98\x80", 1, ""},
        {"!\xF0\x9F\x98\x80", 2, ""},
        {"!\xF0\x9F\x98\x80", 3, ""},
        {"!\xF0\x9F\x98\x80", 4, "\xF0\x9F\x98\x80"},
        {"\xF0\x9F\x98\x80x", 4, "x"},
        // Not UTF-8: stray continuation bytes are cut where the count ends.
        {"\x80\x80\x80\x80\x80", 3, "\x80\x80\x80"},
        {"\x80\x80\x80\x80"
         "a",
         4,
         "\x80\x80\x80"
         "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::Utf8Suffix(c.text, c.most), c.suffix) << "most " << c.most << " of " << c.text.size();
    }
}

TEST(CodeListModel, GivesTheWholeLineToCopyAndToReaders)
{
    ui::CodeListModel model;
    // A 16 MiB line of two-byte characters after one ASCII letter.
    std::string line = "x";
    for (int i = 0; i < (8 << 20); ++i) {
        line += "\xC3\xA9";
    }
    model.AddCodeLine(line);
    const QString whole = model.index(0, 0).data().toString();
    EXPECT_EQ(whole.size(), qsizetype(1 + (8 << 20)));
    EXPECT_EQ(whole.front(), QChar(u'x'));
    EXPECT_EQ(whole.back(), QChar(u'\u00E9'));
}

}  // namespace
