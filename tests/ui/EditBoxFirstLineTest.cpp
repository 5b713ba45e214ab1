// What the edit box keeps of a text put into it, without a window.

#include "ui/TEdit.h"

#include <gtest/gtest.h>

namespace {

TEST(EditBoxFirstLine, LeadingLineBreaksGoThenTheTextEndsAtTheNext)
{
    struct Case {
        QString pasted;
        QString kept;
    };
    const Case cases[] = {
        {"printf\n", "printf"},
        {"\r\nprintf\r\n", "printf"},
        {"alpha\nbeta", "alpha"},
        {"alpha\nbeta\r\ngamma", "alpha"},
        {"alpha\rbeta", "alpha"},
        {"\n\n\r  spaced  \nnext", "  spaced  "},
        {"no break", "no break"},
        {"\r\n\n", ""},
        {"", ""},
        {"tab\there", "tab\there"},
        {QString("nul") + QChar(u'\0') + "\nx", QString("nul") + QChar(u'\0')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::firstLine(c.pasted), c.kept) << c.pasted.toStdString();
    }
}

}  // namespace
