#include "ui/CodeLineLayout.h"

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
#include <vector>

namespace ui {

namespace {

// A row holds at most this many bytes from each end of its text, more than
// the widest screen could show: the rest of a very long line would only
// cost time to convert, unseen.
constexpr std::size_t rowHeldBytes = 4096;

// How many characters are laid out first when finding how many fit; four
// times as many each time that is not enough. Laying out only what can show
// keeps a row's cost near that of its width.
constexpr qsizetype firstPiece = 64;

// How many characters of a text's end are marked first when fitting it to a
// row; four times as many each time that is not enough.
constexpr qsizetype markedPiece = 256;

int ceilToInt(qreal width)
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

// A start or an end of a text that fits: the text's marks, made of as
// much of the text as may show, and where in them the fitting part ends
// (or starts); whole when they were made of the whole text.
struct FittingEnd {
    MarkedText marked;
    qsizetype place = 0;
    bool whole = false;
};

// Lays out and measures pieces of one row's text in one font and direction.
class Typesetter {
public:
    Typesetter(const QFont& font, Qt::LayoutDirection direction) : font_(font), direction_(direction), marks_(font) {}

    // How many code units it has laid out.
    qsizetype unitsLaidOut() const noexcept { return unitsLaidOut_; }

    // One line of the text; with a width, the start of it that fits there.
    std::unique_ptr<QTextLayout> layOut(const MarkedText& text, qreal width = -1) const
    {
        unitsLaidOut_ += text.size();
        auto layout = std::make_unique<QTextLayout>(text.shown(), font_);
        QTextOption option;
        option.setTextDirection(direction_);
        option.setWrapMode(width < 0 ? QTextOption::NoWrap : QTextOption::WrapAnywhere);
        layout->setTextOption(option);
        QList<QTextLayout::FormatRange> formats;
        for (const MarkedText::Mark& mark : text.marks()) {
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

    qreal widthOf(const MarkedText& text) const
    {
        return text.size() == 0 ? 0 : layOut(text)->lineAt(0).horizontalAdvance();
    }

    // Where the longest start of the text that is at most width wide ends.
    qsizetype fittingStart(const MarkedText& text, qreal width) const
    {
        for (qsizetype piece = firstPiece;; piece *= 4) {
            const bool whole = piece >= text.size();
            const qsizetype end = whole ? text.size() : text.cutAtOrBefore(piece);
            const std::unique_ptr<QTextLayout> layout = layOut(text.mid(0, end), width);
            const QTextLine line = layout->lineAt(0);
            // The line breaker lets a run of spaces hang past the width: the
            // text before the run fits, and of the run as many as fit after it.
            const qsizetype fits = line.textLength();
            qsizetype spaces = fits;
            while (spaces > 0 && isHangingSpace(text.shown()[spaces - 1])) {
                --spaces;
            }
            const qsizetype cut =
                text.cutAtOrBefore(spaces + spacesFitting(text, spaces, fits, width - line.naturalTextWidth()));
            if (cut < end || whole) {
                return widestStartWithin(text, cut, width);
            }
        }
    }

    // The longest start of the text at most width wide. Only the characters
    // that may show are marked: a piece of the text, four times longer
    // each time all of it but its last character or so fits.
    FittingEnd fittingStartOf(const QString& text, qreal width) const
    {
        for (qsizetype piece = markedPiece;; piece *= 4) {
            const bool whole = piece >= text.size();
            MarkedText marked(whole ? QStringView(text) : QStringView(text).first(piece));
            const qsizetype place = fittingStart(marked, width);
            if (whole || place + 2 * characterUnits < marked.size()) {
                return {std::move(marked), place, whole};
            }
        }
    }

    // The longest end of the text at most width wide, likewise.
    FittingEnd fittingEndOf(const QString& text, qreal width) const
    {
        for (qsizetype piece = markedPiece;; piece *= 4) {
            const bool whole = piece >= text.size();
            MarkedText marked(whole ? QStringView(text) : QStringView(text).last(piece));
            const qsizetype place = fittingEnd(marked, width);
            if (whole || place > 2 * characterUnits) {
                return {std::move(marked), place, whole};
            }
        }
    }

    // Where the longest end of the text that is at most width wide starts.
    qsizetype fittingEnd(const MarkedText& text, qreal width) const
    {
        for (qsizetype piece = firstPiece;; piece *= 4) {
            const bool whole = piece >= text.size();
            const qsizetype start = whole ? 0 : text.cutAtOrBefore(text.size() - piece);
            if (!whole && widthOf(text.mid(start, text.size())) <= width) {
                continue;
            }
            // The narrower the later it starts: the first cut that fits.
            const std::vector<qsizetype> cuts = text.cuts(start, text.size());
            const auto first = std::partition_point(cuts.begin(), cuts.end() - 1, [&](qsizetype cut) {
                return widthOf(text.mid(cut, text.size())) > width;
            });
            return *first;
        }
    }

private:
    // A space the line breaker lets hang past the end of a line.
    static bool isHangingSpace(QChar character)
    {
        return character.isSpace() && character.decompositionTag() != QChar::NoBreak;
    }

    // How many of the spaces in [from, to) fit one after another in room.
    qsizetype spacesFitting(const MarkedText& text, qsizetype from, qsizetype to, qreal room) const
    {
        const QFontMetricsF metrics(font_);
        qsizetype count = 0;
        for (qsizetype place = from; place < to; ++place, ++count) {
            room -= metrics.horizontalAdvance(text.shown()[place]);
            if (room < 0) {
                break;
            }
        }
        return count;
    }

    // The longest start of the text up to cut that is at most width wide, laid
    // out on its own: cut itself, unless a shaping across the cut or a first
    // character wider than the width makes it wider.
    qsizetype widestStartWithin(const MarkedText& text, qsizetype cut, qreal width) const
    {
        if (cut == 0 || widthOf(text.mid(0, cut)) <= width) {
            return cut;
        }
        const std::vector<qsizetype> cuts = text.cuts(0, cut);
        const auto first = std::partition_point(cuts.begin() + 1, cuts.end() - 1,
                                                [&](qsizetype place) { return widthOf(text.mid(0, place)) <= width; });
        return *std::prev(first);
    }

    QFont font_;
    Qt::LayoutDirection direction_;
    MarkStyle marks_;
    mutable qsizetype unitsLaidOut_ = 0;
};

// From where to where a mark is drawn in the line: its letters, by the
// places and advances of their glyphs, and the room on their sides.
std::pair<qreal, qreal> markExtent(const QTextLine& line, const MarkedText::Mark& mark, qreal room)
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

qreal lineAdvance(const QTextLayout& layout)
{
    return layout.lineCount() == 0 ? 0 : layout.lineAt(0).horizontalAdvance();
}

}  // namespace

CodeLineLayout::CodeLineLayout(std::string_view line, const QFont& font, int width) : font_(font)
{
    const hashcodes::CodeLineParts parts = hashcodes::SplitCodeLine(line);
    const auto [start, end, cut] = endsOf(parts.text, rowHeldBytes);
    const Typesetter text(font, firstStrongIsRightToLeft(start) ? Qt::RightToLeft : Qt::LeftToRight);

    const Typesetter digits(font, Qt::LeftToRight);
    code_ = digits.layOut(MarkedText(fromBytes(parts.code)));
    const int codeWidth = ceilToInt(lineAdvance(*code_));
    const int room = std::max(0, width - codeWidth);
    // A text cut to its ends cannot show whole: only the others are fitted
    // whole first.
    FittingEnd head;
    if (!cut) {
        head = text.fittingStartOf(start, room);
    }
    if (!cut && head.whole && head.place == head.marked.size()) {
        shown_ = std::move(head.marked);
    } else {
        elided_ = true;
        const MarkedText dots(QStringView(&ellipsis, 1));
        const qreal rest = room - text.widthOf(dots);
        if (rest >= 0) {
            head = text.fittingStartOf(start, rest / 2);
            shown_ = head.marked.mid(0, head.place);
            const FittingEnd tail = text.fittingEndOf(end, rest - text.widthOf(shown_));
            // Of a text marked whole both ends are places in the same marks.
            const qsizetype endStart = !cut && head.whole && tail.whole ? std::max(tail.place, head.place) : tail.place;
            shown_.append(dots);
            shown_.append(tail.marked.mid(endStart, tail.marked.size()));
        }
    }
    text_ = text.layOut(shown_);
    unitsLaidOut_ = text.unitsLaidOut() + digits.unitsLaidOut();
    textWidth_ = std::min(room, ceilToInt(lineAdvance(*text_)));
    codeLeft_ = width < codeWidth ? width - codeWidth : textWidth_;
}

int CodeLineLayout::baseline(int height) const
{
    const QFontMetrics metrics(font_);
    return (height - metrics.height()) / 2 + metrics.ascent();
}

void CodeLineLayout::draw(QPainter& painter, const QRect& area, const QColor& ink) const
{
    const int baselineY = area.top() + baseline(area.height());
    const QFontMetrics metrics(font_);
    const qreal markRoom = MarkStyle(font_).room;
    painter.save();
    painter.setPen(ink);
    painter.setClipRect(QRect(area.left(), area.top(), textWidth_, area.height()), Qt::IntersectClip);
    if (text_->lineCount() > 0) {
        const QTextLine line = text_->lineAt(0);
        const QPointF origin(area.left(), baselineY - line.ascent());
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
        for (const MarkedText::Mark& mark : shown_.marks()) {
            const auto [left, right] = markExtent(line, mark, markRoom);
            const QRectF box(origin.x() + left, baselineY - metrics.ascent(), right - left, metrics.height());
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
        code_->draw(&painter, QPointF(area.left() + codeLeft_, baselineY - code_->lineAt(0).ascent()));
    }
    painter.restore();
}

}  // namespace ui
