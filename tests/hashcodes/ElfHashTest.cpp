/*
 * Checks the ELF hash, the code line built from it and the splitting of such a line, against fixed
 * values and against a plain loop kept here as the reference. ElfHash takes a whole text at once
 * and ElfHasher takes it in pieces; both must give the reference's result for the same bytes.
 * CodeLine appends the code to the text, and SplitCodeLine must undo that.
 */
#include "hashcodes/ElfHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

namespace {

using hashcodes::CodeLine;
using hashcodes::ElfHash;

// The ABI's own formulation, step by step, as the reference.
std::uint32_t ReferenceElfHash(const std::string& text)
{
    std::uint32_t h = 0;
    for (const char ch : text) {
        // Without the cast, a byte of 0x80 or above would be added as a negative number where char
        // is signed.
        h = (h << 4) + static_cast<unsigned char>(ch);
        const std::uint32_t g = h & 0xF0000000U;
        if (g != 0) {
            // The top nibble lands on bits 4 to 7. For "abcdefg", h is 0x6789ABC7 and g is
            // 0x60000000, so h ^= 0x60 gives 0x6789ABA7 and the mask below leaves 0x0789ABA7.
            h ^= g >> 24;
        }
        // Keeps h below 2^28 after every byte, so the next shift by four pushes no set bit out.
        h &= ~g;
    }
    return h;
}

struct CodeLineCase {
    std::string text;
    std::string line;
};

TEST(CodeLine, PublishedExamples)
{
    // "abc" runs 0x61, 0x672, 0x6783. The text holding NUL needs its length spelled out, since a
    // string built from a bare literal ends at the first NUL.
    const CodeLineCase cases[] = {
        {"", " = $00000000"},
        {"A", "A = $00000041"},
        {"abc", "abc = $00006783"},
        {"ABC", "ABC = $00004563"},
        {"abcdefgh", "abcdefgh = $089ABAA8"},
        {" abc ", " abc  = $00267850"},
        {"printf", "printf = $077905A6"},
        {"\x80", "\x80 = $00000080"},
        {"\xFF\xFF", "\xFF\xFF = $000010EF"},
        {std::string("a\0b", 3), std::string("a\0b = $00006162", 15)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodeLine(c.text), c.line) << "text of " << c.text.size() << " bytes";
    }
}

TEST(SplitCodeLine, GivesBackTheTextAndTheCode)
{
    struct Case {
        std::string line;
        std::string text;
        std::string code;
    };
    // Only the last twelve bytes can be the code: " = $" and eight upper-case hex digits. So "a =
    // $1" keeps its own " = $" as text.
    const Case cases[] = {
        {"printf = $077905A6", "printf", " = $077905A6"},
        {" = $00000000", "", " = $00000000"},
        {"a = $1 = $0000ABCD", "a = $1", " = $0000ABCD"},
        {std::string("a\0b = $00006162", 15), std::string("a\0b", 3), " = $00006162"},
        // Anything else is all text.
        {"L0000001", "L0000001", ""},
        {"", "", ""},
        {"x = $0000abcd", "x = $0000abcd", ""},
        {"x = $000ABCD", "x = $000ABCD", ""},
        {"x =  $0000ABCD", "x =  $0000ABCD", ""},
        {"x = $0000ABCG", "x = $0000ABCG", ""},
        {"x = #0000ABCD", "x = #0000ABCD", ""},
    };
    for (const Case& c : cases) {
        const hashcodes::CodeLineParts parts = hashcodes::SplitCodeLine(c.line);
        EXPECT_EQ(parts.text, c.text) << c.line;
        EXPECT_EQ(parts.code, c.code) << c.line;
    }
    // Every code line splits into what it was made of.
    for (const std::string_view text : {"", "abc", "\xFF\xFF", " = $00000000"}) {
        const std::string line = CodeLine(text);
        EXPECT_EQ(hashcodes::SplitCodeLine(line).text, text);
    }
}

TEST(ElfHash, EveryOneByteTextIsItsUnsignedValue)
{
    // An int counter, because an unsigned char would wrap at 255 and never end the loop.
    for (int value = 0; value < 256; ++value) {
        const std::string text(1, static_cast<char>(value));
        EXPECT_EQ(ElfHash(text), static_cast<std::uint32_t>(value));
        EXPECT_EQ(ElfHash(text), ReferenceElfHash(text));
    }
}

TEST(ElfHash, RandomByteStringsAgreeWithTheAbiLoop)
{
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 300);
    for (int round = 0; round < 20000; ++round) {
        std::string text(static_cast<std::size_t>(length(random)), '\0');
        for (char& ch : text) {
            ch = static_cast<char>(byte(random));
        }
        const std::uint32_t code = ElfHash(text);
        ASSERT_EQ(code, ReferenceElfHash(text)) << "round " << round;
        ASSERT_LT(code, 0x10000000U);
    }
}

// A text hashed in pieces, cut anywhere (empty pieces, single bytes, inside
// the steps where the top nibble folds), has the code of the whole.
TEST(ElfHasher, PiecesGiveTheCodeOfTheWholeText)
{
    std::mt19937 random(36);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 5000; ++round) {
        std::string text(random() % 200, '\0');
        for (char& ch : text) {
            ch = static_cast<char>(byte(random));
        }
        hashcodes::ElfHasher hasher;
        // A text of no bytes skips the loop, so a hasher that was given nothing must report 0. An
        // empty piece leaves the position where it is, and a later draw moves it on.
        for (std::size_t at = 0; at < text.size();) {
            // A piece of 0 bytes is an empty one.
            const std::size_t piece = std::min<std::size_t>(random() % 12, text.size() - at);
            hasher.Add(std::string_view(text).substr(at, piece));
            at += piece;
        }
        ASSERT_EQ(hasher.Code(), ReferenceElfHash(text)) << "round " << round;
    }
}

TEST(ElfHash, LongTextsStayBelowTwoToThe28)
{
    // All-0xFF bytes push the most bits into the top nibble at every step.
    for (const char fill : {'\xFF', 'z', '\x80'}) {
        // A mebibyte repeats the fold far more often than the random texts of at most 300 bytes.
        const std::string text(1 << 20, fill);
        EXPECT_EQ(ElfHash(text), ReferenceElfHash(text));
        EXPECT_LT(ElfHash(text), 0x10000000U);
    }
}

}  // namespace
