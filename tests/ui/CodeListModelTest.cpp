// The code list as the views read it, without a window: what is copied of a
// line is the whole line, what a screen reader is given of it its ends.

#include "ui/AccessibleLine.h"
#include "ui/CodeListModel.h"

#include "hashcodes/ElfHash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Long lines have their length counted as they are added: the count stays
// with its line as lines of every length go in before, between and after,
// equal ones too, and goes with the list when it is cleared.
TEST(CodeListModel, GivesEachLongLineItsOwnLengthWhereverLinesAreAdded)
{
    const auto text = [](char first, std::size_t characters, const std::string& piece) {
        std::string made(1, first);
        for (std::size_t n = 1; n < characters; ++n) {
            made += piece;
        }
        return made;
    };
    const std::vector<std::string> texts = {
        text('m', 5000, "a"),
        text('c', 3000, "\xC3\xA9"),
        text('t', 9000, "b"),
        "short",
        text('a', 6000, "\xE2\x82\xAC"),
        text('m', 5000, "a"),
        text('z', 7001, "c"),
        "0",
        text('m', 4100, "d"),
        text('b', 4095, "e"),
    };
    ui::CodeListModel model;
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& added : texts) {
            model.AddCodeLine(hashcodes::CodeLine(added));
            for (int row = 0; row < model.rowCount(); ++row) {
                EXPECT_EQ(model.index(row, 0).data(Qt::AccessibleTextRole).toString(),
                          ui::accessibleLine(model.line(row)))
                    << "pass " << pass << ", row " << row << " after " << added.substr(0, 8);
            }
        }
        model.ClearCodeLines();
        EXPECT_EQ(model.rowCount(), 0);
    }
}

}  // namespace
