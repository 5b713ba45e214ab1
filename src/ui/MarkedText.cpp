#include "ui/MarkedText.h"

#include "ui/VisibleMarks.h"

#include <algorithm>

namespace ui {

namespace {

constexpr QChar leftToRightIsolate = u'\u2066';
constexpr QChar popDirectionalIsolate = u'\u2069';

}  // namespace

MarkedText::MarkedText(QStringView text)
{
    shown_.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text[i].unicode();
        qsizetype units = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        const std::string_view mark = VisibleMark(character);
        if (mark.empty()) {
            shown_.append(text.mid(i, units));
        } else {
            shown_.append(leftToRightIsolate);
            marks_.push_back({shown_.size(), static_cast<qsizetype>(mark.size())});
            shown_.append(QLatin1String(mark.data(), static_cast<qsizetype>(mark.size())));
            shown_.append(popDirectionalIsolate);
        }
        i += units - 1;
    }
}

MarkedText MarkedText::Mid(qsizetype from, qsizetype to) const
{
    MarkedText piece;
    piece.shown_ = shown_.mid(from, to - from);
    for (const Mark& mark : marks_) {
        if (mark.start >= from && mark.start < to) {
            piece.marks_.push_back({mark.start - from, mark.length});
        }
    }
    return piece;
}

void MarkedText::Append(const MarkedText& more)
{
    for (const Mark& mark : more.marks_) {
        marks_.push_back({mark.start + shown_.size(), mark.length});
    }
    shown_.append(more.shown_);
    characters_ = QTextBoundaryFinder();
}

bool MarkedText::InsideMark(qsizetype position) const
{
    // A mark's isolate starts one place before its letters and ends one after.
    const auto after = std::upper_bound(marks_.begin(), marks_.end(), position,
                                        [](qsizetype place, const Mark& mark) { return place < mark.start; });
    if (after == marks_.begin()) {
        return false;
    }
    const Mark& mark = *std::prev(after);
    return position <= mark.start + mark.length;
}

bool MarkedText::MayCut(qsizetype position) const
{
    if (position <= 0 || position >= shown_.size()) {
        return true;
    }
    if (InsideMark(position)) {
        return false;
    }
    if (!characters_.isValid()) {
        characters_ = QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, shown_);
    }
    characters_.setPosition(position);
    return characters_.isAtBoundary();
}

std::vector<qsizetype> MarkedText::Cuts(qsizetype from, qsizetype to) const
{
    std::vector<qsizetype> cuts;
    for (qsizetype position = from; position <= to; ++position) {
        if (MayCut(position)) {
            cuts.push_back(position);
        }
    }
    return cuts;
}

qsizetype MarkedText::CutAtOrBefore(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, shown_.size());
    while (!MayCut(position)) {
        --position;
    }
    return position;
}

}  // namespace ui
