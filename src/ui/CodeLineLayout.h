#pragma once

#include "ui/MarkedText.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QTextLayout>

#include <memory>
#include <string_view>

namespace ui {

// A code line laid out for a row of a width, from a bounded start and end
// of its bytes however long it is. The text comes first, laid out on its own
// in the direction of its first strong letter, so that no script can move
// anything outside it; then " = $" and the code, left to right. A row too
// narrow for the whole line shows the start of the text, an ellipsis and
// the end of the text, and the code whole.
class CodeLineLayout {
public:
    CodeLineLayout(std::string_view line, const QFont& font, int width);

    // Whether the text was shortened to fit.
    bool elided() const noexcept { return elided_; }
    // The text as shown, the ellipsis and the marks included.
    const MarkedText& shownText() const noexcept { return shown_; }
    // Where the code starts, from the row's left; left of the row when the
    // row is narrower than the code, whose end is then what shows.
    int codeLeft() const noexcept { return codeLeft_; }
    // How many code units were laid out to fit the row: its work, which the
    // fitting keeps near what the row's width shows, whatever the text.
    qsizetype unitsLaidOut() const noexcept { return unitsLaidOut_; }
    // The baseline of the row's text in an area of that height.
    int baseline(int height) const;

    // Draws the row into area, whose width is the one laid out for.
    void draw(QPainter& painter, const QRect& area, const QColor& ink) const;

private:
    QFont font_;
    MarkedText shown_;
    std::unique_ptr<QTextLayout> text_;
    std::unique_ptr<QTextLayout> code_;
    int textWidth_ = 0;
    int codeLeft_ = 0;
    qsizetype unitsLaidOut_ = 0;
    bool elided_ = false;
};

}  // namespace ui
