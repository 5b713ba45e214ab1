#pragma once

#include <QChar>
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <string_view>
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
class ReaderText;

class MarkedText {
public:
    // Where one mark's letters are in shown().
    struct Mark {
        qsizetype start;
        qsizetype length;
    };

    MarkedText() = default;
    explicit MarkedText(QStringView text);
    // The text as a tooltip shows it: a run of one mark, or of spaces, as the
    // mark and its count ("TAB×600", "SP×8000").
    explicit MarkedText(const ReaderText& text);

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

// How many of one mark, or of spaces, one after another a tooltip and a
// screen reader give once, with their count, rather than one by one: a long
// run of spaces shows as nothing, and of a mark says the same over and over.
constexpr qsizetype countedRun = 4;

// A text as a reader is given it, in a tooltip or by a screen reader: its
// pieces in order, each either characters that show as themselves, or a
// character that shows as its mark with how many of it stand there one
// after another; spaces are a piece of their own, marked SP, only as a run
// of countedRun or more.
class ReaderText {
public:
    struct Piece {
        // The characters, of a piece of characters that show as themselves.
        QString plain;
        // The mark, of a piece of one marked character; empty otherwise.
        QLatin1String mark;
        char32_t character = 0;
        qsizetype count = 0;
    };

    ReaderText() = default;
    explicit ReaderText(QStringView text);

    const std::vector<Piece>& pieces() const noexcept { return pieces_; }
    bool empty() const noexcept { return pieces_.empty(); }

    // Adds characters at its end, or at its start; a piece going on across
    // the join is one piece.
    void append(QStringView text);
    void append(const ReaderText& more);
    void prepend(const ReaderText& more);

    // Adds this many more of the character its last (first) piece is made
    // of, a marked character or a space.
    void lengthenLast(qsizetype more) { pieces_.back().count += more; }
    void lengthenFirst(qsizetype more) { pieces_.front().count += more; }

    // Spaces fewer than countedRun in a row made characters like others.
    void settle();

private:
    void add(const Piece& piece);

    std::vector<Piece> pieces_;
};

// The two ends of a UTF-8 text as a reader is given them: each read from at
// most heldBytes of the text, besides the runs of one mark or of spaces at
// their inner edges, which are read to their ends however long, and each
// such run counted as countedRun characters' bytes only. A text read whole
// so is all in start, and not cut.
struct ReaderEnds {
    ReaderText start;
    ReaderText end;
    bool cut = false;
};
ReaderEnds readerEndsOf(std::string_view text, std::size_t heldBytes);

}  // namespace ui
