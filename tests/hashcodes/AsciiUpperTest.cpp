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
    for (int value = 0; value < 256; ++value) {
        const std::string text(1, static_cast<char>(value));
        const int expected = (value >= 'a' && value <= 'z') ? value - 32 : value;
        ASSERT_EQ(static_cast<unsigned char>(AsciiUpper(text).at(0)), expected) << value;
    }
}

}  // namespace
