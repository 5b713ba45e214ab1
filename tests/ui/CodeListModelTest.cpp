// The code list as the views read it, without a window: what is copied of a
// line is the whole line, what a screen reader is given of it its ends.

#include "ui/AccessibleLine.h"
#include "ui/CodeListModel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodeListModel, GivesTheWholeLineToCopyAndItsEndsToReaders)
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
    const QString read = model.index(0, 0).data(Qt::AccessibleTextRole).toString();
    EXPECT_TRUE(read.startsWith("x") && read.endsWith(" [8388609 characters]")) << read.toStdString();
    EXPECT_LT(read.size(), 4 * ui::accessibleEnds);
}

}  // namespace
