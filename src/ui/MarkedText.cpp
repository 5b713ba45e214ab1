/*
 * Builds the text with its marks spelled out and finds the places where it can be divided. The
 * constructor writes the shown text and notes where each mark's letters lie; Mid and Append carry
 * those notes along, shifted to the new text. Cuts and CutAtOrBefore both ask Boundaries, which
 * combines Unicode grapheme boundaries with InsideMark. All positions count UTF-16 units of the
 * shown text, not of the text passed in. The marks stay in ascending order of start, which
 * InsideMark's binary search needs.
 */
#include "ui/MarkedText.h"

#include "ui/VisibleMarks.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace ui {

namespace {

constexpr QChar leftToRightIsolate = u'\u2066';
constexpr QChar popDirectionalIsolate = u'\u2069';

}  // namespace

MarkedText::MarkedText(QStringView text)
{
    shown_.reserve(text.size());
    qsizetype plain = 0;  // where the characters not yet appended start
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text[i].unicode();
        qsizetype units = 1;
        // A surrogate pair is looked up as one character of two units; a surrogate without its
        // partner is looked up by itself.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        const std::string_view mark = VisibleMark(character);
        if (!mark.empty()) {
            shown_.append(text.mid(plain, i - plain));
            shown_.append(leftToRightIsolate);
            // Noted after the isolate is appended, so start is the first letter. A marked
            // character between "a" and "b" whose mark has 4 letters gives 8 units in all, with
            // start 2 and length 4.
            marks_.push_back({shown_.size(), static_cast<qsizetype>(mark.size())});
            shown_.append(QLatin1String(mark.data(), static_cast<qsizetype>(mark.size())));
            shown_.append(popDirectionalIsolate);
            plain = i + units;
        }
        i += units - 1;
    }
    shown_.append(text.mid(plain));
}

MarkedText MarkedText::Mid(qsizetype from, qsizetype to) const
{
    MarkedText piece;
    piece.shown_ = shown_.mid(from, to - from);
    for (const Mark& mark : marks_) {
        // With both ends at permitted cuts, a mark lies wholly inside the piece or wholly outside
        // it, so testing its start is enough.
        if (mark.start >= from && mark.start < to) {
            piece.marks_.push_back({mark.start - from, mark.length});
        }
    }
    return piece;
}

void MarkedText::Append(const MarkedText& more)
{
    // Must run before the text is appended, while shown_.size() is still the offset at which the
    // added text will begin.
    for (const Mark& mark : more.marks_) {
        marks_.push_back({mark.start + shown_.size(), mark.length});
    }
    shown_.append(more.shown_);
}

bool MarkedText::InsideMark(qsizetype position) const
{
    // A mark's isolate starts one place before its letters and ends one after.
    const auto after = std::upper_bound(marks_.begin(), marks_.end(), position,
                                        [](qsizetype place, const Mark& mark) { return place < mark.start; });
    if (after == marks_.begin()) {
        return false;
    }
    // The last mark starting at or before position. With start 2 and length 4, places 2 to 6 are
    // inside; 1, before the isolate, and 7, after its end, are not.
    const Mark& mark = *std::prev(after);
    return position <= mark.start + mark.length;
}

std::vector<bool> MarkedText::Boundaries(qsizetype from, qsizetype to) const
{
    // Whether a character ends at a place depends on the one after it and on
    // a few before it (only runs of flags' letters or of marks attached to an
    // emoji longer than the context reach further).
    constexpr qsizetype context = 32;
    const qsizetype first = std::max<qsizetype>(0, from - context);
    // Two units past the last place, so that a surrogate pair following it is seen whole.
    const qsizetype last = std::min(shown_.size(), to + 2);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, shown_.constData() + first, last - first);
    std::vector<bool> boundaries;
    for (qsizetype position = from; position <= to; ++position) {
        characters.setPosition(position - first);
        // The finder counts from first, while InsideMark and the end tests count from the start of
        // the whole text.
        boundaries.push_back(position <= 0 || position >= shown_.size() ||
                             (characters.isAtBoundary() && !InsideMark(position)));
    }
    return boundaries;
}

std::vector<qsizetype> MarkedText::Cuts(qsizetype from, qsizetype to) const
{
    std::vector<qsizetype> cuts;
    const std::vector<bool> boundaries = Boundaries(from, to);
    for (qsizetype position = from; position <= to; ++position) {
        if (boundaries[static_cast<std::size_t>(position - from)]) {
            cuts.push_back(position);
        }
    }
    return cuts;
}

qsizetype MarkedText::CutAtOrBefore(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, shown_.size());
    for (;;) {
        // Looked for in steps of a few places back.
        const qsizetype from = std::max<qsizetype>(0, position - 8);
        // Element 0 stands for from, hence the subtraction when indexing.
        const std::vector<bool> boundaries = Boundaries(from, position);
        for (qsizetype place = position; place >= from; --place) {
            if (boundaries[static_cast<std::size_t>(place - from)]) {
                return place;
            }
        }
        // Reached only when from is above 0, since place 0 is always a cut; that also ends the
        // loop. From 20 it tries 20 to 12, then 11 to 3, then 2 to 0.
        position = from - 1;
    }
}

}  // namespace ui
