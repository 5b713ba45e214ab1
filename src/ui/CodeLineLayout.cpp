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

namespace ui {

namespace {

// A row holds at most this many bytes from each end of its text, more than
// the widest screen could show: the rest of a very long line would only
// cost time to convert, unseen.
constexpr std::size_t rowHeldBytes = 4096;

// How many more code units than a target's width takes in the font's
// average characters a piece of a text holds, at first: a few characters
// more than most rows need.
constexpr qsizetype pieceMargin = 8;

// How many times a piece may grow at once, where a piece shows next to
// nothing (a letter under thousands of combining marks).
constexpr qreal mostGrowth = 16;

int ceilToInt(qreal width)
{
    return static_cast<int>(std::ceil(width));
}

// A space the line breaker lets hang past the end of a line.
bool isHangingSpace(QChar character)
{
    return character.isSpace() && character.decompositionTag() != QChar::NoBreak;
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

// Lays out pieces of one row's text in one font and direction.
class Typesetter {
public:
    Typesetter(const QFont& font, Qt::LayoutDirection direction)
        : font_(font), metrics_(font), direction_(direction), marks_(font), markMetrics_(marks_.letters.font())
    {
    }

    // How many code units it has laid out.
    qsizetype unitsLaidOut() const noexcept { return unitsLaidOut_; }
    Qt::LayoutDirection direction() const noexcept { return direction_; }

    // The text on one line, as it is drawn: its glyphs kept with it.
    std::unique_ptr<QTextLayout> layOut(const MarkedText& text) const
    {
        auto layout = prepared(text, QTextOption::NoWrap);
        layout->beginLayout();
        layout->createLine().setNumColumns(std::numeric_limits<int>::max());
        layout->endLayout();
        return layout;
    }

    // The text, to be measured: still being laid out, with one line that
    // is laid out again for each measure, from the glyphs made the first
    // time. Its caller ends the layout.
    std::unique_ptr<QTextLayout> measured(const MarkedText& text) const
    {
        auto layout = prepared(text, QTextOption::WrapAnywhere);
        layout->beginLayout();
        return layout;
    }

    qreal widthOf(const MarkedText& text) const
    {
        return text.size() == 0 ? 0 : layOut(text)->lineAt(0).horizontalAdvance();
    }

    // The advances of the spaces in [from, to), one after another.
    qreal spacesWidth(const MarkedText& text, qsizetype from, qsizetype to) const
    {
        qreal width = 0;
        for (qsizetype place = from; place < to; ++place) {
            width += metrics_.horizontalAdvance(text.shown()[place]);
        }
        return width;
    }

    // About how wide the text is, without laying it out: its characters as
    // the font's average ones, each mark as its letters in the marks' type
    // and its frame's room. A mark is several code units and as wide as
    // several characters, which a count of characters does not tell.
    qreal estimatedWidth(const MarkedText& text) const
    {
        qreal width = 0;
        qsizetype plain = text.size();
        for (const MarkedText::Mark& mark : text.marks()) {
            width += markMetrics_.horizontalAdvance(text.shown().sliced(mark.start, mark.length)) + 2 * marks_.room;
            // The mark's letters and the two isolates around them.
            plain -= mark.length + 2;
        }
        return width + static_cast<qreal>(std::max<qsizetype>(0, plain)) * metrics_.averageCharWidth();
    }

    // How many of the spaces in [from, to) fit one after another in room.
    qsizetype spacesFitting(const MarkedText& text, qsizetype from, qsizetype to, qreal room) const
    {
        qsizetype count = 0;
        for (qsizetype place = from; place < to; ++place, ++count) {
            room -= metrics_.horizontalAdvance(text.shown()[place]);
            if (room < 0) {
                break;
            }
        }
        return count;
    }

private:
    std::unique_ptr<QTextLayout> prepared(const MarkedText& text, QTextOption::WrapMode wrap) const
    {
        unitsLaidOut_ += text.size();
        auto layout = std::make_unique<QTextLayout>(text.shown(), font_);
        // Kept after the layout ends: drawing, and each measure of a piece,
        // then lay nothing out again.
        layout->setCacheEnabled(true);
        QTextOption option;
        option.setTextDirection(direction_);
        option.setWrapMode(wrap);
        layout->setTextOption(option);
        // The sides of marks side by side in one range: the toolkit lays out
        // each range on its own, at a cost of its own.
        QList<QTextLayout::FormatRange> formats;
        for (const MarkedText::Mark& mark : text.marks()) {
            const auto start = static_cast<int>(mark.start);
            const auto length = static_cast<int>(mark.length);
            if (!formats.isEmpty() && formats.back().start + formats.back().length == start - 1) {
                ++formats.back().length;
            } else {
                formats.append({start - 1, 1, marks_.sides});
            }
            formats.append({start, length, marks_.letters});
            formats.append({start + length, 1, marks_.sides});
        }
        layout->setFormats(formats);
        return layout;
    }

    QFont font_;
    QFontMetricsF metrics_;
    Qt::LayoutDirection direction_;
    MarkStyle marks_;
    QFontMetricsF markMetrics_;
    mutable qsizetype unitsLaidOut_ = 0;
};

// A start of a text that fits a width: where it ends, and how wide it is.
struct Fit {
    qsizetype end = 0;
    qreal width = 0;
};

// Whether the text reads in its direction alone: no character in it, its
// marks' isolates included, turns the other way. The places in such a text
// lie in order across its line.
bool readsOneWay(QStringView text, Qt::LayoutDirection direction)
{
    for (qsizetype place = 0; place < text.size(); ++place) {
        char32_t character = text[place].unicode();
        if (QChar::isHighSurrogate(character) && place + 1 < text.size() && text[place + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[place], text[place + 1]);
            ++place;
        }
        switch (QChar::direction(character)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            if (direction == Qt::LeftToRight) {
                return false;
            }
            break;
        case QChar::DirL:
        case QChar::DirEN:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI:
            if (direction == Qt::RightToLeft) {
                return false;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

// A piece of a row's text, laid out once and measured from that one layout:
// the longest start of it within a width, from the line breaker; the
// longest end, as what is left of the whole once the longest start within
// the rest is taken away.
class MeasuredPiece {
public:
    // The marks of a piece of that many code units of a text, or of the
    // whole text.
    MeasuredPiece(const Typesetter& typesetter, MarkedText piece, qsizetype units, bool whole)
        : typesetter_(typesetter),
          text_(std::move(piece)),
          units_(units),
          whole_(whole),
          oneWay_(readsOneWay(text_.shown(), typesetter.direction())),
          layout_(typesetter.measured(text_))
    {
        line_ = layout_->createLine();
        if (text_.size() > 0) {
            line_.setNumColumns(std::numeric_limits<int>::max());
            width_ = line_.naturalTextWidth();
        }
    }

    MeasuredPiece(const MeasuredPiece&) = delete;
    MeasuredPiece& operator=(const MeasuredPiece&) = delete;
    ~MeasuredPiece() { layout_->endLayout(); }

    const MarkedText& text() const noexcept { return text_; }
    // How many code units of the text it is made of.
    qsizetype units() const noexcept { return units_; }
    // Whether it is the whole text rather than a piece of its start or end.
    bool whole() const noexcept { return whole_; }
    // Its width, spaces at its end included.
    qreal width() const noexcept { return width_; }

    // The longest start at most width wide.
    Fit fittingStart(qreal width)
    {
        if (text_.size() == 0) {
            return {};
        }
        line_.setLineWidth(std::max<qreal>(0, width));
        // The line breaker lets a run of spaces hang past the width: the
        // text before the run fits, and of the run as many as fit after it.
        const qsizetype fits = line_.textLength();
        qsizetype spaces = fits;
        while (spaces > 0 && isHangingSpace(text_.shown()[spaces - 1])) {
            --spaces;
        }
        // Of a line that is spaces alone Qt 6.8 gives their width as the
        // text's, Qt 6.4 none: nothing stands before such a run.
        const qreal before = spaces > 0 ? line_.naturalTextWidth() : 0;
        Fit fit;
        if (spaces < fits) {
            fit.end = spaces + typesetter_.spacesFitting(text_, spaces, fits, width - before);
            fit.width = before + typesetter_.spacesWidth(text_, spaces, fit.end);
        } else {
            // Not inside a mark, nor a character the breaker does not know.
            fit.end = text_.cutAtOrBefore(fits);
            fit.width = fit.end == fits ? before : startWidth(fit.end);
        }
        // The line takes at least one character, wider than the width or not.
        while (fit.end > 0 && fit.width > width) {
            fit.end = text_.cutAtOrBefore(fit.end - 1);
            fit.width = startWidth(fit.end);
        }
        return fit;
    }

    // Where the longest end at most width wide starts.
    qsizetype fittingEnd(qreal width)
    {
        if (width_ <= width) {
            return 0;
        }
        // The start that is all the rest leaves at most width; one character
        // less of it leaves more.
        const Fit rest = fittingStart(width_ - width);
        return rest.end < text_.size() ? text_.cutAtOrAfter(rest.end + 1) : rest.end;
    }

    // Where its last character, which a piece may hold only part of, starts.
    qsizetype lastCharacter() const { return text_.cutAtOrBefore(text_.size() - 1); }
    // Where its second character starts; of an end, the first may be part.
    qsizetype secondCharacter() const { return text_.cutAtOrAfter(1); }

private:
    // The width of its start up to a place on the line as the breaker last
    // laid it out: from the places' positions on it, where they lie in order;
    // else laid out alone.
    qreal startWidth(qsizetype end)
    {
        if (end == 0) {
            return 0;
        }
        if (oneWay_) {
            return std::abs(line_.cursorToX(static_cast<int>(end)) - line_.cursorToX(0));
        }
        return typesetter_.widthOf(text_.mid(0, end));
    }

    const Typesetter& typesetter_;
    MarkedText text_;
    qsizetype units_;
    bool whole_;
    bool oneWay_;
    std::unique_ptr<QTextLayout> layout_;
    QTextLine line_;
    qreal width_ = 0;
};

// The first piece's size, in code units of the text: the target's width in
// the font's average characters, a quarter more, and a few more.
qsizetype firstPieceFor(const QFont& font, qreal target)
{
    const qreal average = std::max<qreal>(1, QFontMetricsF(font).averageCharWidth());
    return static_cast<qsizetype>(std::ceil(1.25 * std::max<qreal>(0, target) / average)) + pieceMargin;
}

// The next piece's size: as many as this one's width says the target
// needs, a quarter more, and a character's more; many more where it is no
// wider than the piece before it (characters cut to their first units).
qsizetype grown(qsizetype units, qreal width, qreal before, qreal target)
{
    const qreal factor = width > before ? std::clamp(1.25 * target / width, 1.25, mostGrowth) : mostGrowth;
    return static_cast<qsizetype>(std::ceil(static_cast<qreal>(units) * factor)) + characterUnits;
}

// The shortest start (or end) of the text that is whole or whose longest
// start (end) within the target leaves out at least one of its whole
// characters. A longer piece that adds no characters to the marks (of a
// letter under thousands of combining marks, cut to its first ones) is not
// laid out.
template <typename Piece, typename Enough>
std::unique_ptr<MeasuredPiece> pieceFor(const Typesetter& typesetter, const QFont& font, const QString& text,
                                        qreal target, Piece piece, Enough enough)
{
    qreal before = 0;
    qsizetype markedBefore = -1;
    bool first = true;
    for (qsizetype units = firstPieceFor(font, target);;) {
        const bool whole = units >= text.size();
        MarkedText marked(whole ? QStringView(text) : piece(QStringView(text), units));
        // A first piece of marks, counted as characters, would be several
        // times as wide as the target: made as much shorter as it is wider.
        if (std::exchange(first, false)) {
            const qreal estimate = typesetter.estimatedWidth(marked);
            if (estimate > 2 * target) {
                units = std::max<qsizetype>(pieceMargin, static_cast<qsizetype>(std::ceil(static_cast<qreal>(units) *
                                                                                          1.25 * target / estimate)));
                continue;
            }
        }
        if (!whole && marked.size() == markedBefore) {
            units = static_cast<qsizetype>(static_cast<qreal>(units) * mostGrowth);
            continue;
        }
        markedBefore = marked.size();
        auto measured = std::make_unique<MeasuredPiece>(typesetter, std::move(marked), units, whole);
        if (whole || (measured->width() > target && enough(*measured))) {
            return measured;
        }
        units = grown(units, measured->width(), before, target);
        before = measured->width();
    }
}

std::unique_ptr<MeasuredPiece> startFor(const Typesetter& typesetter, const QFont& font, const QString& text,
                                        qreal target)
{
    return pieceFor(
        typesetter, font, text, target, [](QStringView all, qsizetype units) { return all.first(units); },
        [target](MeasuredPiece& start) { return start.fittingStart(target).end < start.lastCharacter(); });
}

// Where a piece of the text's end that many code units long starts: there,
// or a little before, so as not to start between the two halves of a
// surrogate pair or between the two letters of a flag, which the text pairs
// from the start of their run.
qsizetype endPieceStart(QStringView text, qsizetype units)
{
    qsizetype start = text.size() - units;
    if (start > 0 && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate()) {
        --start;
    }
    // The regional indicators, U+1F1E6 to U+1F1FF, two of which are a flag.
    const auto indicatorAt = [text](qsizetype place) {
        return place >= 0 && place + 1 < text.size() && text[place].unicode() == 0xD83C &&
               text[place + 1].unicode() >= 0xDDE6 && text[place + 1].unicode() <= 0xDDFF;
    };
    if (indicatorAt(start)) {
        qsizetype run = start;
        while (indicatorAt(run - 2)) {
            run -= 2;
        }
        if ((start - run) / 2 % 2 != 0) {
            start -= 2;
        }
    }
    return start;
}

std::unique_ptr<MeasuredPiece> endFor(const Typesetter& typesetter, const QFont& font, const QString& text,
                                      qreal target)
{
    return pieceFor(
        typesetter, font, text, target,
        [](QStringView all, qsizetype units) { return all.sliced(endPieceStart(all, units)); },
        [target](MeasuredPiece& end) { return end.fittingEnd(target) > end.secondCharacter(); });
}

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

std::string CodeLineLayout::heldBytes(std::string_view line)
{
    const hashcodes::CodeLineParts parts = hashcodes::SplitCodeLine(line);
    const bool cut = parts.text.size() > 2 * rowHeldBytes;
    const std::string_view start = cut ? utf8Prefix(parts.text, rowHeldBytes) : parts.text;
    const std::string_view end = cut ? utf8Suffix(parts.text, rowHeldBytes) : std::string_view();
    std::string held;
    held.reserve(start.size() + end.size() + parts.code.size() + 1);
    // The code is of a fixed length, and so the mark of a cut text after it.
    held.append(parts.code).append(1, cut ? 'c' : 'w').append(start).append(end);
    return held;
}

CodeLineLayout::CodeLineLayout(std::string_view line, const QFont& font, int width) : font_(font)
{
    const hashcodes::CodeLineParts parts = hashcodes::SplitCodeLine(line);
    const auto [start, end, cut] = endsOf(parts.text, rowHeldBytes);
    const Typesetter text(font, firstStrongIsRightToLeft(start) ? Qt::RightToLeft : Qt::LeftToRight);

    const Typesetter digits(font, Qt::LeftToRight);
    code_ = digits.layOut(MarkedText(fromBytes(parts.code)));
    codeWidth_ = ceilToInt(lineAdvance(*code_));
    const int room = std::max(0, width - codeWidth_);
    const MarkedText dots(QStringView(&ellipsis, 1));
    const qreal rest = room - text.widthOf(dots);
    // The start the ellipsis would follow, which shows too whether a text
    // not cut to its ends fits whole.
    std::unique_ptr<MeasuredPiece> head = startFor(text, font, start, rest >= 0 ? rest / 2 : room);
    const Fit headFit = head->fittingStart(rest / 2);
    // Of a text laid out whole both ends are places in the same marks.
    std::unique_ptr<MeasuredPiece> tail;
    MeasuredPiece* endPiece = head.get();
    if (!head->whole() && rest >= 0) {
        tail = endFor(text, font, end, rest - headFit.width);
        endPiece = tail.get();
    }
    // A text whose start and end, each wider than their share of the row,
    // hold all of it may still fit whole.
    std::unique_ptr<MeasuredPiece> whole;
    if (!cut && tail != nullptr && head->units() + tail->units() >= start.size()) {
        whole = std::make_unique<MeasuredPiece>(text, MarkedText(start), start.size(), true);
    }
    const MeasuredPiece* wholePiece = head->whole() ? head.get() : whole.get();
    if (wholePiece != nullptr && wholePiece->width() <= room) {
        shown_ = wholePiece->text();
    } else if (rest >= 0) {
        elided_ = true;
        if (whole != nullptr) {
            endPiece = whole.get();
        }
        qsizetype headEnd = headFit.end;
        qsizetype tailStart = endPiece->fittingEnd(rest - headFit.width);
        if (endPiece->whole()) {
            tailStart = std::max(tailStart, headEnd);
        }
        const MarkedText& endText = endPiece->text();
        const auto compose = [&] {
            shown_ = head->text().mid(0, headEnd);
            shown_.append(dots);
            shown_.append(endText.mid(tailStart, endText.size()));
            text_ = text.layOut(shown_);
        };
        compose();
        // Each end was measured where it lies in a longer piece: beside the
        // ellipsis its last or first letter may take another form, a wider
        // one. A character less from the longer end makes room.
        for (int tries = 0; tries < 4 && ceilToInt(lineAdvance(*text_)) > room; ++tries) {
            if (headEnd > 0 && headEnd >= endText.size() - tailStart) {
                headEnd = head->text().cutAtOrBefore(headEnd - 1);
            } else if (tailStart < endText.size()) {
                tailStart = endText.cutAtOrAfter(tailStart + 1);
            }
            compose();
        }
    } else {
        elided_ = true;
    }
    if (text_ == nullptr) {
        text_ = text.layOut(shown_);
    }
    unitsLaidOut_ = text.unitsLaidOut() + digits.unitsLaidOut();
    textWidth_ = std::min(room, ceilToInt(lineAdvance(*text_)));
    codeLeft_ = width < codeWidth_ ? width - codeWidth_ : textWidth_;
    if (text_->lineCount() > 0) {
        const qreal markRoom = MarkStyle(font).room;
        for (const MarkedText::Mark& mark : shown_.marks()) {
            markExtents_.push_back(markExtent(text_->lineAt(0), mark, markRoom));
        }
    }
}

int CodeLineLayout::baseline(int height) const
{
    const QFontMetrics metrics(font_);
    return (height - metrics.height()) / 2 + metrics.ascent();
}

void CodeLineLayout::draw(QPainter& painter, const QRect& area, const QColor& ink, Qt::Alignment alignment) const
{
    // What is narrower than the area stands where the alignment puts it.
    const int spare = std::max(0, area.width() - shownWidth());
    int left = area.left();
    if ((alignment & Qt::AlignRight) != 0) {
        left += spare;
    } else if ((alignment & Qt::AlignHCenter) != 0) {
        left += spare / 2;
    }
    const int baselineY = area.top() + baseline(area.height());
    const QFontMetrics metrics(font_);
    painter.save();
    painter.setPen(ink);
    painter.setClipRect(QRect(left, area.top(), textWidth_, area.height()), Qt::IntersectClip);
    if (text_->lineCount() > 0) {
        const QPointF origin(left, baselineY - text_->lineAt(0).ascent());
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
        for (const auto& [markLeft, markRight] : markExtents_) {
            const QRectF box(origin.x() + markLeft, baselineY - metrics.ascent(), markRight - markLeft,
                             metrics.height());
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
        code_->draw(&painter, QPointF(left + codeLeft_, baselineY - code_->lineAt(0).ascent()));
    }
    painter.restore();
}

}  // namespace ui
