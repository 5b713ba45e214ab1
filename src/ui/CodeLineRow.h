#pragma once

// What a row of the list shows of a code line, and how it is drawn: the text
// with marks for the characters a reader could not otherwise see, cut to a
// bounded start and end of a long line, fitted to the row with an ellipsis,
// then " = $" and the code; the row's tooltip; the colour the style writes
// an item's text in; and what a screen reader is given of a line.

#include <QColor>
#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace ui {

// A text as a row shows it: every character a reader could not otherwise
// see (controls, invisible format characters, bidirectional controls) stands
// as its abbreviation, its mark (TAB, ZWSP, RLO ...), isolated from the text
// around it (LRI, mark, PDI) so that it reads left to right and moves
// nothing around it. Pieces are cut only between whole characters as a
// reader sees them (grapheme clusters), never inside a mark.
class MarkedText {
public:
    // Where one mark's letters are in shown().
    struct Mark {
        qsizetype start;
        qsizetype length;
    };

    MarkedText() = default;
    explicit MarkedText(QStringView text);

    const QString& shown() const noexcept { return shown_; }
    qsizetype size() const noexcept { return shown_.size(); }
    const std::vector<Mark>& marks() const noexcept { return marks_; }

    // The piece from one place to another, both places where it may be cut.
    MarkedText mid(qsizetype from, qsizetype to) const;
    void append(const MarkedText& more);

    // The places in [from, to] where the text may be cut, in order; the ends
    // of the text are such places.
    std::vector<qsizetype> cuts(qsizetype from, qsizetype to) const;
    // The nearest place at or before position where the text may be cut.
    qsizetype cutAtOrBefore(qsizetype position) const;

private:
    bool insideMark(qsizetype position) const;
    // For each place in [from, to], whether the text may be cut there.
    std::vector<bool> boundaries(qsizetype from, qsizetype to) const;

    QString shown_;
    std::vector<Mark> marks_;
};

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

// The tooltip of a row too narrow for its line, as rich text: the line laid
// out as the row is, its marks set off in the tooltip's colours, on one line
// where it fits on a screen of that size in the tooltip's font, else broken
// between characters where a line is full. A line taller than the screen
// shows its start, an ellipsis and its end, as does one of more than 1 KiB
// at each end; the code always ends it. Its size is measured as the text is
// laid out on device (the widget it is shown for, whose screen's resolution
// the tooltip's has), the fonts the machine falls back on included.
QString codeLineToolTip(std::string_view line, const QPalette& colours, const QFont& font, const QSize& screen,
                        QPaintDevice& device);

// The colour the widget's style writes an item's text in, for an item drawn
// with this option: the palette's, or a style sheet's ::item rule's. No
// style tells it, so the style draws the item with a text of one letter on a
// device that only notes the pen the text is written with.
QColor itemTextColour(const QStyleOptionViewItem& option, const QWidget& widget);

// A code line as a screen reader is given it: each character a row shows as
// a mark stands as that mark in brackets ("tab[TAB]here"), so that lines
// that look different sound different, and the bus, which ends a string at
// NUL, carries all of it. A text longer than accessibleEnds characters at
// each end is given as its start, an ellipsis, its end and its length in
// characters; " = $" and the code always follow.
QString accessibleLine(std::string_view line);

// How many characters of each end of a long line a screen reader is given.
constexpr qsizetype accessibleEnds = 64;

// The first bytes of a UTF-8 text, at most `most` of them, cut before a
// character rather than inside one. Bytes that are not UTF-8 are cut where
// the count ends.
std::string_view utf8Prefix(std::string_view text, std::size_t most) noexcept;

// The last bytes, at most `most` of them, cut after a character rather than
// inside one; bytes that are not UTF-8 likewise.
std::string_view utf8Suffix(std::string_view text, std::size_t most) noexcept;

}  // namespace ui
