// Which characters show as marks, and which as themselves.

#include "ui/VisibleMarks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

namespace {

// The table is filled in two layers: whole control ranges with an empty expectation, then the
// named characters with their exact text. An empty expectation asks for some mark without saying
// which, so unnamed controls are still checked for length, alphabet and uniqueness.
TEST(VisibleMark, EveryControlAndInvisibleFormatCharacterHasOne)
{
    std::map<char32_t, std::string_view> marked;
    for (char32_t c = 0; c < 0x20; ++c) {
        marked[c] = {};
    }
    marked[0x7F] = {};
    // Stops before 0xA0, the no-break space, which the next test expects to show as itself.
    for (char32_t c = 0x80; c < 0xA0; ++c) {
        marked[c] = {};
    }
    // The ones a reader most often meets, by name.
    const std::map<char32_t, std::string_view> named = {
        {0x00, "NUL"},    {0x09, "TAB"},    {0x0A, "LF"},    {0x0D, "CR"},     {0x1B, "ESC"},   {0x7F, "DEL"},
        {0x85, "NEL"},    {0xAD, "SHY"},    {0x61C, "ALM"},  {0x200B, "ZWSP"}, {0x200E, "LRM"}, {0x200F, "RLM"},
        {0x2028, "LSEP"}, {0x2029, "PSEP"}, {0x202A, "LRE"}, {0x202B, "RLE"},  {0x202C, "PDF"}, {0x202D, "LRO"},
        {0x202E, "RLO"},  {0x2060, "WJ"},   {0x2066, "LRI"}, {0x2067, "RLI"},  {0x2068, "FSI"}, {0x2069, "PDI"},
        {0xFEFF, "BOM"},  {0xFFFC, "OBJ"},
    };
    // Assigning by key overwrites the empty entry of a control such as 0x09 and adds characters
    // outside the ranges, such as 0xAD.
    for (const auto& [character, mark] : named) {
        marked[character] = mark;
    }
    // The keys are views, so the text behind each mark has to stay alive until the loop ends.
    std::map<std::string_view, char32_t> seen;
    for (const auto& [character, expected] : marked) {
        const std::string_view mark = ui::VisibleMark(character);
        EXPECT_FALSE(mark.empty()) << "U+" << std::hex << std::uint32_t(character);
        if (!expected.empty()) {
            EXPECT_EQ(mark, expected) << "U+" << std::hex << std::uint32_t(character);
        }
        // Two characters never look alike.
        const auto [other, added] = seen.emplace(mark, character);
        // When the mark is already taken, emplace keeps the earlier entry, so other names the
        // first character that uses it.
        EXPECT_TRUE(added) << mark << " stands for U+" << std::hex << std::uint32_t(other->second) << " and U+"
                           << std::uint32_t(character);
        // A mark is a few capitals and digits, which every font has.
        EXPECT_LE(mark.size(), 4U);
        for (const char letter : mark) {
            EXPECT_TRUE((letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9')) << mark;
        }
    }
}

// An empty result means the character is drawn as itself. The joiners 0x200C and 0x200D lie
// between ZWSP (0x200B) and LRM (0x200E), which do have marks, so one range over that block would
// fail here.
TEST(VisibleMark, WhatScriptsAndEmojiNeedShowsAsItself)
{
    const std::map<char32_t, const char*> kept = {
        {U' ', "space"},
        {U'a', "a letter"},
        {0xA0, "no-break space"},
        {0x3000, "ideographic space"},
        {0x200C, "zero width non-joiner"},
        {0x200D, "zero width joiner"},
        {0xFE0F, "variation selector 16"},
        {0xE0100, "variation selector 17"},
        {0x0301, "combining acute accent"},
        {0x094D, "Devanagari virama"},
        {0xE0067, "tag letter g, of a flag's sequence"},
        {0x1F1EB, "regional indicator F"},
        {0x05D0, "Hebrew alef"},
        {0xFFFD, "replacement character"},
    };
    for (const auto& [character, what] : kept) {
        EXPECT_TRUE(ui::VisibleMark(character).empty()) << what;
    }
}

}  // namespace
