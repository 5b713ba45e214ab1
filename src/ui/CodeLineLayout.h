#pragma once

#include "ui/MarkedText.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QTextLayout>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

// A code line laid out for a row of a width, from a bounded start and end
// of its bytes however long it is. The text comes first, laid out on its own
// in the direction of its first strong letter, so that no script can move
// anything outside it; then " = $" and the code, left to right. A row too
// narrow for the whole line shows the start of the text, an ellipsis and
// the end of the text, and the code whole. Each piece of the text it
// measures is laid out once, and the row's work stays near what it shows.
// The layout is kept whole (its glyphs included), so that drawing it again
// lays nothing out again.
class CodeLineLayout {
public:
    CodeLineLayout(std::string_view line, const QFont& font, int width);

    // What of a line its layout depends on, besides the font and the width:
    // the bytes of the ends of its text that a row holds (the whole text
    // when it is short enough), whether the text was cut to them, and its
    // code. Lines with the same are laid out alike.
    static std::string heldBytes(std::string_view line);

    // Whether the text was shortened to fit.
    bool elided() const noexcept { return elided_; }
    // The text as shown, the ellipsis and the marks included.
    const MarkedText& shownText() const noexcept { return shown_; }
    // Where the code starts, from the row's left; left of the row when the
    // row is narrower than the code, whose end is then what shows.
    int codeLeft() const noexcept { return codeLeft_; }
    // How far from the row's left what it shows reaches: the code's end.
    int shownWidth() const noexcept { return codeLeft_ + codeWidth_; }
    // How many code units were laid out to fit the row: its work, which the
    // fitting keeps near what the row's width shows, whatever the text.
    qsizetype unitsLaidOut() const noexcept { return unitsLaidOut_; }
    // The baseline of the row's text in an area of that height.
    int baseline(int height) const;

    // Draws the row into area, whose width is the one laid out for, aligned
    // in it as the alignment says (left, right or centred, as seen) where it
    // is narrower than the area.
    void draw(QPainter& painter, const QRect& area, const QColor& ink, Qt::Alignment alignment = Qt::AlignLeft) const;

private:
    QFont font_;
    MarkedText shown_;
    std::unique_ptr<QTextLayout> text_;
    std::unique_ptr<QTextLayout> code_;
    // From where to where each mark's frame is, from the text's start.
    std::vector<std::pair<qreal, qreal>> markExtents_;
    int textWidth_ = 0;
    int codeWidth_ = 0;
    int codeLeft_ = 0;
    qsizetype unitsLaidOut_ = 0;
    bool elided_ = false;
};

}  // namespace ui
