#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace ui {

// A text as KeyBox shows it: every character that VisibleMark marks stands
// as its mark, isolated from the text around it (LRI, mark, PDI), so that the
// mark reads left to right and moves nothing around it. Pieces are cut only
// between whole characters as a reader sees them (grapheme clusters), never
// inside a mark.
class MarkedText {
public:
    // Where one mark's letters are in Shown().
    struct Mark {
        qsizetype start;
        qsizetype length;
    };

    MarkedText() = default;
    explicit MarkedText(QStringView text);

    const QString& Shown() const noexcept { return shown_; }
    qsizetype Size() const noexcept { return shown_.size(); }
    const std::vector<Mark>& Marks() const noexcept { return marks_; }

    // The piece from one place to another, both places where it may be cut.
    MarkedText Mid(qsizetype from, qsizetype to) const;
    void Append(const MarkedText& more);

    // The places in [from, to] where the text may be cut, in order; the ends
    // of the text are such places.
    std::vector<qsizetype> Cuts(qsizetype from, qsizetype to) const;
    // The nearest place at or before position where the text may be cut.
    qsizetype CutAtOrBefore(qsizetype position) const;

private:
    bool InsideMark(qsizetype position) const;
    // For each place in [from, to], whether the text may be cut there.
    std::vector<bool> Boundaries(qsizetype from, qsizetype to) const;

    QString shown_;
    std::vector<Mark> marks_;
};

}  // namespace ui
