#include "ui/CodeLineRow.h"

#include "hashcodes/ElfHash.h"
#include "ui/TextBytes.h"
#include "ui/TextEnds.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace ui {

namespace {

// A row holds at most this many bytes from each end of its text, more than
// the widest screen could show: the rest of a very long line would only
// cost time to convert, unseen.
constexpr std::size_t heldBytes = 4096;

// How many characters are laid out first when finding how many fit; four
// times as many each time that is not enough. Laying out only what can show
// keeps a row's cost near that of its width.
constexpr qsizetype firstPiece = 64;

constexpr QChar ellipsis = u'\u2026';

int Ceil(qreal width)
{
    return static_cast<int>(std::ceil(width));
}

// How a mark is set: its letters smaller than the text's, with a little room
// on each side for its frame, which the isolate's controls around it make.
struct MarkStyle {
    explicit MarkStyle(const QFont& font)
    {
        QFont smaller = font;
        if (font.pixelSize() > 0) {
            smaller.setPixelSize(std::max(1, font.pixelSize() * 4 / 5));
        } else {
            smaller.setPointSizeF(font.pointSizeF() * 4 / 5);
        }
        letters.setFont(smaller);
        room = std::max<qreal>(1, std::round(QFontMetricsF(smaller).height() / 6));
        sides.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        sides.setFontLetterSpacing(room);
    }

    QTextCharFormat letters;
    QTextCharFormat sides;
    qreal room = 1;
};

// Lays out and measures pieces of one row's text in one font and direction.
class Typesetter {
public:
    Typesetter(const QFont& font, Qt::LayoutDirection direction) : font_(font), direction_(direction), marks_(font) {}

    // One line of the text; with a width, the start of it that fits there.
    std::unique_ptr<QTextLayout> LayOut(const MarkedText& text, qreal width = -1) const
    {
        auto layout = std::make_unique<QTextLayout>(text.Shown(), font_);
        QTextOption option;
        option.setTextDirection(direction_);
        option.setWrapMode(width < 0 ? QTextOption::NoWrap : QTextOption::WrapAnywhere);
        layout->setTextOption(option);
        QList<QTextLayout::FormatRange> formats;
        for (const MarkedText::Mark& mark : text.Marks()) {
            const auto start = static_cast<int>(mark.start);
            const auto length = static_cast<int>(mark.length);
            formats.append({start - 1, 1, marks_.sides});
            formats.append({start, length, marks_.letters});
            formats.append({start + length, 1, marks_.sides});
        }
        layout->setFormats(formats);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (width < 0) {
            line.setNumColumns(std::numeric_limits<int>::max());
        } else {
            line.setLineWidth(width);
        }
        layout->endLayout();
        return layout;
    }

    qreal Width(const MarkedText& text) const
    {
        return text.Size() == 0 ? 0 : LayOut(text)->lineAt(0).horizontalAdvance();
    }

    // Where the longest start of the text that is at most width wide ends.
    qsizetype FittingStart(const MarkedText& text, qreal width) const
    {
        for (qsizetype piece = firstPiece;; piece *= 4) {
            const bool whole = piece >= text.Size();
            const qsizetype end = whole ? text.Size() : text.CutAtOrBefore(piece);
            const std::unique_ptr<QTextLayout> layout = LayOut(text.Mid(0, end), width);
            const QTextLine line = layout->lineAt(0);
            const qsizetype fits = line.textLength();
            if (whole && fits == end && line.horizontalAdvance() <= width) {
                return end;
            }
            if (fits < end || whole) {
                // The line breaker lets spaces hang past the width.
                qsizetype cut = text.CutAtOrBefore(fits);
                while (cut > 0 && Width(text.Mid(0, cut)) > width) {
                    cut = text.CutAtOrBefore(cut - 1);
                }
                return cut;
            }
        }
    }

    // Where the longest end of the text that is at most width wide starts.
    qsizetype FittingEnd(const MarkedText& text, qreal width) const
    {
        for (qsizetype piece = firstPiece;; piece *= 4) {
            const bool whole = piece >= text.Size();
            const qsizetype start = whole ? 0 : text.CutAtOrBefore(text.Size() - piece);
            if (!whole && Width(text.Mid(start, text.Size())) <= width) {
                continue;
            }
            // The narrower the later it starts: the first cut that fits.
            const std::vector<qsizetype> cuts = text.Cuts(start, text.Size());
            const auto first = std::partition_point(
                cuts.begin(), cuts.end() - 1, [&](qsizetype cut) { return Width(text.Mid(cut, text.Size())) > width; });
            return *first;
        }
    }

private:
    QFont font_;
    Qt::LayoutDirection direction_;
    MarkStyle marks_;
};

// From where to where a mark is drawn in the line: its letters, by the
// places and advances of their glyphs, and the room on their sides.
std::pair<qreal, qreal> Extent(const QTextLine& line, const MarkedText::Mark& mark, qreal room)
{
    qreal left = std::numeric_limits<qreal>::max();
    qreal right = std::numeric_limits<qreal>::lowest();
    for (const QGlyphRun& run : line.glyphRuns(static_cast<int>(mark.start), static_cast<int>(mark.length))) {
        const QList<QPointF> places = run.positions();
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
        for (qsizetype glyph = 0; glyph < places.size(); ++glyph) {
            left = std::min(left, places[glyph].x());
            right = std::max(right, places[glyph].x() + advances[glyph].x());
        }
    }
    return left <= right ? std::pair(left - room, right + room) : std::pair<qreal, qreal>(0, 0);
}

qreal Advance(const QTextLayout& layout)
{
    return layout.lineCount() == 0 ? 0 : layout.lineAt(0).horizontalAdvance();
}

}  // namespace

CodeLineRow::CodeLineRow(std::string_view line, const QFont& font, int width) : font_(font), width_(width)
{
    const hashcodes::CodeLineParts parts = hashcodes::SplitCodeLine(line);
    const bool cut = parts.text.size() > 2 * heldBytes;
    const MarkedText head(FromBytes(cut ? Utf8Prefix(parts.text, heldBytes) : parts.text));
    const MarkedText tail = cut ? MarkedText(FromBytes(Utf8Suffix(parts.text, heldBytes))) : head;
    // The direction of the text's first strong letter, the marks' letters
    // being isolated, as they are when laid out.
    const Typesetter text(font, head.Shown().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);

    code_ = Typesetter(font, Qt::LeftToRight).LayOut(MarkedText(FromBytes(parts.code)));
    const int codeWidth = Ceil(Advance(*code_));
    const int room = std::max(0, width - codeWidth);
    if (!cut && text.FittingStart(head, room) == head.Size()) {
        shown_ = head;
    } else {
        elided_ = true;
        const MarkedText dots(QStringView(&ellipsis, 1));
        const qreal rest = room - text.Width(dots);
        if (rest >= 0) {
            shown_ = head.Mid(0, text.FittingStart(head, rest / 2));
            qsizetype endStart = text.FittingEnd(tail, rest - text.Width(shown_));
            if (!cut) {
                endStart = std::max(endStart, shown_.Size());
            }
            shown_.Append(dots);
            shown_.Append(tail.Mid(endStart, tail.Size()));
        }
    }
    text_ = text.LayOut(shown_);
    textWidth_ = std::min(room, Ceil(Advance(*text_)));
    codeLeft_ = width < codeWidth ? width - codeWidth : textWidth_;
}

int CodeLineRow::Baseline(int height) const
{
    const QFontMetrics metrics(font_);
    return (height - metrics.height()) / 2 + metrics.ascent();
}

void CodeLineRow::Draw(QPainter& painter, const QRect& area, const QColor& ink) const
{
    const int baseline = area.top() + Baseline(area.height());
    const QFontMetrics metrics(font_);
    const qreal markRoom = MarkStyle(font_).room;
    painter.save();
    painter.setPen(ink);
    painter.setClipRect(QRect(area.left(), area.top(), textWidth_, area.height()), Qt::IntersectClip);
    if (text_->lineCount() > 0) {
        const QTextLine line = text_->lineAt(0);
        const QPointF origin(area.left(), baseline - line.ascent());
        // Each mark in a frame of its own, so that it reads as a mark and
        // marks side by side read as several.
        QColor fill = ink;
        fill.setAlphaF(0.15F);
        QColor frame = ink;
        frame.setAlphaF(0.6F);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(frame, 1));
        painter.setBrush(fill);
        for (const MarkedText::Mark& mark : shown_.Marks()) {
            const auto [left, right] = Extent(line, mark, markRoom);
            const QRectF box(origin.x() + left, baseline - metrics.ascent(), right - left, metrics.height());
            painter.drawRoundedRect(box.adjusted(0.5, 1.5, -0.5, -1.5), 2, 2);
        }
        painter.restore();
        text_->draw(&painter, origin);
    }
    painter.restore();
    painter.save();
    painter.setPen(ink);
    painter.setClipRect(area, Qt::IntersectClip);
    if (code_->lineCount() > 0) {
        code_->draw(&painter, QPointF(area.left() + codeLeft_, baseline - code_->lineAt(0).ascent()));
    }
    painter.restore();
}

}  // namespace ui
