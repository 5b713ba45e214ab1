// The widgets' text as the library's bytes and back.

#include "ui/TextBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextBytes, EveryCharacterComesBackUnchanged)
{
    const QString texts[] = {QString(), "abc", QString::fromUtf8("caf\xC3\xA9 \xCE\xA9 \xF0\x9F\x98\x80"),
                             QString(QChar(u'\0')) + "x", "  spaced  ",
                             // A text that starts with a byte order mark keeps it.
                             QString(QChar(u'\uFEFF')) + "bom"};
    for (const QString& text : texts) {
        EXPECT_EQ(ui::fromBytes(ui::toBytes(text)), text);
    }
    EXPECT_EQ(ui::toBytes("Edit1"), "Edit1");
    EXPECT_EQ(ui::toBytes(QString::fromUtf8("\xC3\xA9")), "\xC3\xA9");
    EXPECT_EQ(ui::toBytes(QString(QChar(u'\0'))), std::string(1, '\0'));
    // Bytes that are not UTF-8, a character cut short at the end included.
    EXPECT_EQ(ui::fromBytes("a\xC3"), QString::fromUtf16(u"a\uFFFD"));
    EXPECT_EQ(ui::fromBytes("\xFF"
                            "b"),
              QString::fromUtf16(u"\uFFFDb"));
}

TEST(TextBytes, LoneSurrogatesBecomeTheReplacementCharacter)
{
    const QChar high(char16_t(0xD83D));
    const QChar low(char16_t(0xDE00));
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        QString text;
        std::string bytes;
    };
    const Case cases[] = {
        {QString(high), replacement},
        {QString(low), replacement},
        {QString("a") + high + "b", "a" + replacement + "b"},
        {QString("a") + low, "a" + replacement},
        {QString(low) + high, replacement + replacement},
        {QString(high) + high + low, replacement + "\xF0\x9F\x98\x80"},
        {QString(high) + low + low, "\xF0\x9F\x98\x80" + replacement},
        {QString("?") + high, "?" + replacement},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::toBytes(c.text), c.bytes) << c.bytes;
    }
}

}  // namespace
