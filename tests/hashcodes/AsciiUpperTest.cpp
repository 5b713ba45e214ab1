/*
 * Checks AsciiUpper in two ways: on chosen strings, and on a table of all 256 byte values with the
 * result expected for each. Only a to z may change; NUL bytes and bytes from 0x80 up must stay as
 * they are.
 */
#include "hashcodes/ElfHash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using hashcodes::AsciiUpper;

TEST(AsciiUpper, TurnsOnlyAsciiLowerCaseIntoCapitals)
{
    struct Case {
        std::string text;
        std::string upper;
    };
    // The punctuation includes the neighbours of the letter ranges, @ and [ as well as ` and {,
    // where a bound off by one would show. The bytes E9 and E0 are small letters in ISO-8859-1 and
    // still must not change. The last case gives its length, since a string made from the bare
    // literal would end at the NUL.
    const Case cases[] = {
        {"", ""},
        {"abc", "ABC"},
        {"az AZ", "AZ AZ"},
        {"0123456789", "0123456789"},
        {"_foo@bar`{|}~[\\]^", "_FOO@BAR`{|}~[\\]^"},
        {"caf\xE9 \xE0\xFF\x80", "CAF\xE9 \xE0\xFF\x80"},
        {std::string("a\0b", 3), std::string("A\0B", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsciiUpper(c.text), c.upper);
    }
}

TEST(AsciiUpper, EveryByteValue)
{
    // Each byte value from 0x00 to 0xFF, sixteen to a row, and its capital.
    struct Row {
        // Sixteen bytes and the literal's closing NUL. The reference binds to an array of just
        // this size, so a row with a byte too many or too few does not compile.
        const char (&bytes)[17];
        const char (&capitals)[17];
    };
    const Row rows[] = {
        {"\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F",
         "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"},
        {"\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F",
         "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F"},
        {" !\"#$%&'()*+,-./", " !\"#$%&'()*+,-./"},
        {"0123456789:;<=>?", "0123456789:;<=>?"},
        {"@ABCDEFGHIJKLMNO", "@ABCDEFGHIJKLMNO"},
        {"PQRSTUVWXYZ[\\]^_", "PQRSTUVWXYZ[\\]^_"},
        {"`abcdefghijklmno", "`ABCDEFGHIJKLMNO"},
        {"pqrstuvwxyz{|}~\x7F", "PQRSTUVWXYZ{|}~\x7F"},
        {"\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F",
         "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"},
        {"\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F",
         "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F"},
        {"\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF",
         "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF"},
        {"\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE\xBF",
         "\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE\xBF"},
        {"\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF",
         "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"},
        {"\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF",
         "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF"},
        {"\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF",
         "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"},
        {"\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF",
         "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF"},
    };
    std::string every;
    std::string capitals;
    for (const Row& row : rows) {
        // The count is needed: the first row begins with a NUL, where an append without it would
        // stop at once.
        every.append(row.bytes, 16);
        capitals.append(row.capitals, 16);
    }
    // The table itself: every value once, in order.
    ASSERT_EQ(every.size(), 256U);
    for (std::size_t value = 0; value < every.size(); ++value) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed.
        ASSERT_EQ(static_cast<unsigned char>(every[value]), value);
    }
    EXPECT_EQ(AsciiUpper(every), capitals);
    // Each byte once more on its own, so that a failure names the value.
    for (std::size_t value = 0; value < every.size(); ++value) {
        EXPECT_EQ(AsciiUpper(every.substr(value, 1)), capitals.substr(value, 1)) << "byte " << value;
    }
}

}  // namespace
