// What assistive technology is given of a text: every character as it is,
// NUL aside, which the accessibility bus cannot carry and stands as its mark.

#include "ui/AccessibleText.h"

#include <gtest/gtest.h>

namespace {

TEST(AccessibleText, NulStandsAsItsMarkAndEverythingElseAsItIs)
{
    const QChar nul(u'\0');
    struct Case {
        QString text;
        QString given;
    };
    const Case cases[] = {
        {QString("ab") + nul + "cd = $00672694", "ab[NUL]cd = $00672694"},
        {QString(nul) + "x", "[NUL]x"},
        {QString("x") + nul, "x[NUL]"},
        {QString(nul) + nul, "[NUL][NUL]"},
        {QString(nul), "[NUL]"},
        {"", ""},
        // The other controls and invisible characters reach the bus as they are.
        {"a\tb\x01\x7F", "a\tb\x01\x7F"},
        {QString::fromUtf16(u"\u200B\u202E\uFEFF\uFFFD"), QString::fromUtf16(u"\u200B\u202E\uFEFF\uFFFD")},
        {QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80 [NUL]"),
         QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80 [NUL]")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::AccessibleText(c.text), c.given) << c.given.toStdString();
    }
}

}  // namespace
