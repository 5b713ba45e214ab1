#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <vector>

namespace ui {

// The controls a mark stands between, so that it reads left to right and
// moves nothing around it.
constexpr QChar leftToRightIsolate = u'\u2066';
constexpr QChar popDirectionalIsolate = u'\u2069';

// The most code units of one character (grapheme cluster) that are shown;
// the longest emoji sequences have about twenty.
constexpr qsizetype characterUnits = 32;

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
    // The nearest place at or after position where the text may be cut.
    qsizetype cutAtOrAfter(qsizetype position) const;

private:
    bool insideMark(qsizetype position) const;
    // For each place in [from, to], whether the text may be cut there.
    std::vector<bool> boundaries(qsizetype from, qsizetype to) const;

    QString shown_;
    std::vector<Mark> marks_;
};

// Whether the text's first strong letter reads right to left, its marked
// characters aside, which show isolated as their marks.
bool firstStrongIsRightToLeft(QStringView text);

// Appends the text with the mark of each character that has one in brackets.
void appendBracketingMarks(QString& given, QStringView text);

}  // namespace ui
