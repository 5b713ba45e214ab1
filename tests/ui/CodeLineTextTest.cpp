// What a line's text becomes, without a window: the marks that stand for
// characters a reader could not otherwise see; the bounded start and end of
// a long line's bytes, never a piece of a character; and what a screen
// reader is given of a line.

#include "ui/AccessibleLine.h"
#include "ui/MarkedText.h"
#include "ui/TextEnds.h"

#include "hashcodes/ElfHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace {

constexpr QChar leftToRightIsolate = u'\u2066';
constexpr QChar popDirectionalIsolate = u'\u2069';

// The character alone as a text (QString::fromUcs4 would drop a BOM).
QString Alone(char32_t character)
{
    return QStringView(QChar::fromUcs4(character)).toString();
}

// The mark a row shows for the character, read from the row's text: its
// letters, which stand isolated between LRI and PDI; empty when the
// character shows as itself.
std::string MarkShownFor(char32_t character)
{
    const ui::MarkedText shown(Alone(character));
    if (shown.marks().size() != 1) {
        return {};
    }
    const ui::MarkedText::Mark mark = shown.marks().front();
    const QString letters = shown.shown().mid(mark.start, mark.length);
    EXPECT_EQ(shown.shown(), leftToRightIsolate + letters + popDirectionalIsolate);
    return letters.toStdString();
}

TEST(MarkedText, EveryControlAndInvisibleFormatCharacterShowsAsItsMark)
{
    std::map<char32_t, std::string_view> marked;
    for (char32_t c = 0; c < 0x20; ++c) {
        marked[c] = {};
    }
    marked[0x7F] = {};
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
    for (const auto& [character, mark] : named) {
        marked[character] = mark;
    }
    std::map<std::string, char32_t> seen;
    for (const auto& [character, expected] : marked) {
        const std::string mark = MarkShownFor(character);
        EXPECT_FALSE(mark.empty()) << "U+" << std::hex << std::uint32_t(character);
        if (!expected.empty()) {
            EXPECT_EQ(mark, expected) << "U+" << std::hex << std::uint32_t(character);
        }
        // Two characters never look alike.
        const auto [other, added] = seen.emplace(mark, character);
        EXPECT_TRUE(added) << mark << " stands for U+" << std::hex << std::uint32_t(other->second) << " and U+"
                           << std::uint32_t(character);
        // A mark is a few capitals and digits, which every font has.
        EXPECT_LE(mark.size(), 4U);
        for (const char letter : mark) {
            EXPECT_TRUE((letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9')) << mark;
        }
    }
}

TEST(MarkedText, WhatScriptsAndEmojiNeedShowsAsItself)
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
        const QString text = Alone(character);
        const ui::MarkedText shown(text);
        EXPECT_EQ(shown.shown(), text) << what;
        EXPECT_TRUE(shown.marks().empty()) << what;
    }
}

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
        EXPECT_EQ(ui::utf8Prefix(c.text, c.most), c.prefix) << "most " << c.most << " of " << c.text.size();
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
        EXPECT_EQ(ui::utf8Suffix(c.text, c.most), c.suffix) << "most " << c.most << " of " << c.text.size();
    }
}

// The two ends the row, the tooltip and a screen reader are given of a text:
// cut only when longer than twice what is held, then between characters.
TEST(TextEnds, ATextLongerThanTwiceTheHeldBytesIsCutToItsEnds)
{
    struct Case {
        std::string_view text;
        QString start;
        QString end;
        bool cut;
    };
    const QString e = QString::fromUtf8("\xC3\xA9");
    const Case cases[] = {
        {"", "", "", false},
        {"abcdefgh", "abcdefgh", "abcdefgh", false},
        {"abcdefghi", "abcd", "fghi", true},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", e.repeated(4), e.repeated(4), false},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", e.repeated(2), e.repeated(2), true},
        // The start's cut falls inside the e acute, the end's after it.
        {"abc\xC3\xA9xyzw", "abc", "xyzw", true},
        {"\xFF", QString(QChar::ReplacementCharacter), QString(QChar::ReplacementCharacter), false},
    };
    for (const Case& c : cases) {
        const ui::TextEnds ends = ui::endsOf(c.text, 4);
        EXPECT_EQ(ends.start, c.start) << c.text;
        EXPECT_EQ(ends.end, c.end) << c.text;
        EXPECT_EQ(ends.cut, c.cut) << c.text;
    }
}

// A text as a reader is given it, written out: characters as themselves,
// and each marked piece as <MARK×count>.
std::string Written(const ui::ReaderText& text)
{
    std::string written;
    for (const ui::ReaderText::Piece& piece : text.pieces()) {
        written += piece.mark.isEmpty()
                       ? piece.plain.toStdString()
                       : "<" + QString(piece.mark).toStdString() + "×" + std::to_string(piece.count) + ">";
    }
    return written;
}

// A run of one mark or of spaces is one piece with its count, read whole
// wherever a cut between the two ends falls in it, however few of it lie
// on the near side of the cut, whichever character it is of; and a text
// that is one run is read whole.
TEST(ReaderEnds, ARunAtEitherCutIsReadWhole)
{
    struct Case {
        std::string text;
        std::string start;
        std::string end;
        bool cut;
    };
    const Case cases[] = {
        {std::string(40, 'a') + std::string(100, ' ') + std::string(14, 'b'), std::string(16, 'a'),
         "<SP×100>" + std::string(14, 'b'), true},
        {std::string(14, 'a') + std::string(100, '\t') + std::string(40, 'b'), std::string(14, 'a') + "<TAB×100>",
         std::string(16, 'b'), true},
        {std::string(1000, '\x01'), "<SOH×1000>", "", false},
        {"a" + std::string(10'000, ' ') + "b", "a<SP×10000>b", "", false},
        {"ab   cd" + std::string(3, '\0'), "ab   cd<NUL×3>", "", false},
    };
    for (const Case& c : cases) {
        const ui::ReaderEnds ends = ui::readerEndsOf(c.text, 16);
        EXPECT_EQ(Written(ends.start), c.start) << c.start;
        EXPECT_EQ(Written(ends.end), c.end) << c.end;
        EXPECT_EQ(ends.cut, c.cut) << c.start;
    }
    // A run of each character with a mark, the spaces and the byte order
    // mark among them, just inside either end's bytes.
    int marked = 0;
    for (char32_t character = 0; character <= 0xFFFF; ++character) {
        if (character >= 0xD800 && character <= 0xDFFF) {
            continue;
        }
        const QByteArray bytes = QString(QChar(static_cast<char16_t>(character))).toUtf8();
        const std::string unit(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        std::string run;
        for (int one = 0; one < 100; ++one) {
            run += unit;
        }
        const std::string near(16 - unit.size(), 'n');
        const ui::ReaderEnds atEnd = ui::readerEndsOf(std::string(40, 'a').append(run).append(near), 16);
        ASSERT_FALSE(atEnd.end.pieces().empty()) << std::hex << static_cast<std::uint32_t>(character);
        const ui::ReaderText::Piece& first = atEnd.end.pieces().front();
        if (first.mark.isEmpty()) {
            continue;
        }
        ++marked;
        const std::string counted = "<" + QString(first.mark).toStdString() + "×100>";
        EXPECT_EQ(Written(atEnd.end), counted + near) << std::hex << static_cast<std::uint32_t>(character);
        const ui::ReaderEnds atStart = ui::readerEndsOf(near + run + std::string(40, 'b'), 16);
        EXPECT_EQ(Written(atStart.start), near + counted) << std::hex << static_cast<std::uint32_t>(character);
    }
    EXPECT_GE(marked, 80);
}

// What a screen reader is given of the line of a text: the text with each
// mark in brackets, the code after it.
TEST(AccessibleLine, MarksStandInBracketsAndEverythingElseAsItIs)
{
    using namespace std::string_literals;
    struct Case {
        std::string text;
        QString given;
    };
    const Case cases[] = {
        {"ab\0cd"s, "ab[NUL]cd"},
        {"\0x"s, "[NUL]x"},
        {"x\0"s, "x[NUL]"},
        {"\0\0"s, "[NUL][NUL]"},
        {"", ""},
        {"tab\there", "tab[TAB]here"},
        {"zero\xE2\x80\x8Bwidth", "zero[ZWSP]width"},
        {"\xEF\xBB\xBF"
         "bom",
         "[BOM]bom"},
        {"a\x01\x7F\xC2\x85", "a[SOH][DEL][NEL]"},
        {"\xE2\x80\xAE"
         "abc",
         "[RLO]abc"},
        // What shows as itself is given as itself, brackets typed included.
        {"caf\xC3\xA9 \xF0\x9F\x98\x80 [NUL]", QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80 [NUL]")},
        {"tab here", "tab here"},
    };
    for (const auto& c : cases) {
        const std::string line = hashcodes::CodeLine(c.text);
        const QString code = QString::fromLatin1(hashcodes::SplitCodeLine(line).code);
        EXPECT_EQ(ui::accessibleLine(line), c.given + code) << c.given.toStdString();
    }
}

TEST(AccessibleLine, ALongTextIsGivenAsItsEndsAndItsLength)
{
    const auto given = [](const std::string& text) { return ui::accessibleLine(hashcodes::CodeLine(text)); };
    const auto code = [](const std::string& text) {
        return QString::fromLatin1(hashcodes::SplitCodeLine(hashcodes::CodeLine(text)).code);
    };
    const qsizetype ends = ui::accessibleEnds;
    const std::string fits(std::size_t(2 * ends), 'x');
    EXPECT_EQ(given(fits), QString::fromStdString(fits) + code(fits));

    struct Case {
        std::string text;
        QString start;
        QString end;
        qsizetype characters;
    };
    const QString e = QString::fromUtf8("\xC3\xA9");
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    const Case cases[] = {
        {"S" + std::string(std::size_t(2 * ends), 'x'), "S" + QString(ends - 1, u'x'), QString(ends, u'x'),
         2 * ends + 1},
        {std::string(100'000, 'a') + "Z", QString(ends, u'a'), QString(ends - 1, u'a') + "Z", 100'001},
        {[] {
             std::string text;
             for (int i = 0; i < 1000; ++i) {
                 text += "\xC3\xA9\xF0\x9F\x98\x80";
             }
             return text;
         }(),
         (e + face).repeated(ends / 2), (e + face).repeated(ends / 2), 2000},
        // Each end is at most so many characters as given, whole marks.
        {[] {
             std::string text;
             for (int i = 0; i < 500; ++i) {
                 text += "\t\x01";
             }
             return text;
         }(),
         QString("[TAB][SOH]").repeated(ends / 10), QString("[TAB][SOH]").repeated(ends / 10), 1000},
    };
    for (const auto& c : cases) {
        const QString expected =
            c.start + QChar(u'\u2026') + c.end + QString(" [%1 characters]").arg(c.characters) + code(c.text);
        EXPECT_EQ(given(c.text), expected) << c.characters;
    }
}

// A run of one mark, or of spaces, is given once with its count, wherever it
// is: whole in a short line, across the cut of a long one, or as the whole
// of a line of 16 MiB.
TEST(AccessibleLine, ARunOfOneMarkIsGivenOnceWithItsCount)
{
    using namespace std::string_literals;
    struct Case {
        std::string text;
        QString given;
    };
    const Case cases[] = {
        {"a" + std::string(600, '\t') + "b", "a[TAB 600 times]b"},
        {std::string(4, '\0'), "[NUL 4 times]"},
        {"\t\t\t", "[TAB][TAB][TAB]"},
        {"a" + std::string(8000, ' ') + "b", "a[SP 8000 times]b"},
        {"a   b", "a   b"},
        {"x\t\t\t\t\x01\x01\x01\x01\x01y", "x[TAB 4 times][SOH 5 times]y"},
        {[] {
             std::string zwsp;
             for (int i = 0; i < 3000; ++i) {
                 zwsp += "\xE2\x80\x8B";
             }
             return "w" + zwsp;
         }(),
         "w[ZWSP 3000 times]"},
        // Across the cut between the ends a long line is read from.
        {std::string(100, 'x') + std::string(5000, '\t') + "y", QString(100, u'x') + "[TAB 5000 times]y"},
        {"a" + std::string(std::size_t{16} << 20, ' ') + "b", "a[SP 16777216 times]b"},
    };
    for (const Case& c : cases) {
        const std::string line = hashcodes::CodeLine(c.text);
        const QString code = QString::fromLatin1(hashcodes::SplitCodeLine(line).code);
        EXPECT_EQ(ui::accessibleLine(line), c.given + code) << c.given.toStdString();
    }
}

// Whatever the line, what a screen reader is given of it is short: each end
// at most accessibleEnds characters (code points) as given, a run's count
// once.
TEST(AccessibleLine, WhatIsGivenIsBoundedWhateverTheLine)
{
    const auto repeated = [](const std::string& piece, std::size_t bytes) {
        std::string text;
        while (text.size() + piece.size() <= bytes) {
            text += piece;
        }
        return text;
    };
    const std::string cases[] = {
        std::string(600, '\t'),
        repeated("\t\x01", 10'000),
        repeated("\xE2\x80\xA8\xE2\x80\x8B", 30'000),
        repeated(std::string(5, '\t') + std::string(5, '\x01'), 100'000),
        repeated(std::string(5, ' ') + "x", 100'000),
        repeated("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", 8000),
        "a" + repeated("\xCC\x81", 8000),
        repeated("\t\x01", std::size_t{16} << 20),
        std::string(std::size_t{16} << 20, '\x1B'),
    };
    for (const std::string& text : cases) {
        const QString given = ui::accessibleLine(hashcodes::CodeLine(text));
        EXPECT_LT(given.toStdU32String().size(), 200U) << given.toStdString();
    }
}

// Each end is its first or last accessibleEnds characters however many bytes
// and UTF-16 code units they take: four bytes and two units each outside
// the BMP, beside one-byte letters at an end or at the cut.
TEST(AccessibleLine, EachEndIsItsCharactersWhateverTheirSize)
{
    const qsizetype ends = ui::accessibleEnds;
    const std::string face = "\xF0\x9F\x98\x80";    // U+1F600, an emoji
    const std::string letter = "\xF0\xA0\x80\x80";  // U+20000, a CJK letter
    const std::string bold = "\xF0\x9D\x90\x80";    // U+1D400, a mathematical letter
    const auto repeated = [](const std::string& piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) {
            text += piece;
        }
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"emoji only", repeated(face, 200)},
        {"letters outside the BMP between ASCII", "a" + repeated(letter, 150) + repeated(bold, 10) + "z"},
        {"ASCII up to the cut, then emoji", std::string(std::size_t(ends - 1), 'x') + repeated(face, 100)},
        {"emoji, then ASCII from the cut", repeated(face, 100) + std::string(std::size_t(ends - 1), 'x')},
    };
    for (const Case& c : cases) {
        const std::u32string characters = QString::fromStdString(c.text).toStdU32String();
        const QString start = QString::fromStdU32String(characters.substr(0, std::size_t(ends)));
        const QString end = QString::fromStdU32String(characters.substr(characters.size() - std::size_t(ends)));
        const std::string line = hashcodes::CodeLine(c.text);
        const QString expected = start + QChar(u'\u2026') + end + QString(" [%1 characters]").arg(characters.size()) +
                                 QString::fromLatin1(hashcodes::SplitCodeLine(line).code);
        EXPECT_EQ(ui::accessibleLine(line), expected) << c.name;
    }
}

}  // namespace
