#include "ui/AccessibleLine.h"

#include "hashcodes/ElfHash.h"
#include "ui/MarkedText.h"
#include "ui/TextBytes.h"
#include "ui/TextEnds.h"

#include <QCoreApplication>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace ui {

namespace {

// How many characters (code points) a text is.
qsizetype charactersIn(QStringView text)
{
    return std::count_if(text.begin(), text.end(), [](QChar unit) { return !unit.isLowSurrogate(); });
}

// How many code units the first (or last) count characters of the text take.
qsizetype unitsOfFirst(QStringView text, qsizetype count)
{
    qsizetype units = 0;
    for (; count > 0 && units < text.size(); --count) {
        units += text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate() ? 2 : 1;
    }
    return units;
}

qsizetype unitsOfLast(QStringView text, qsizetype count)
{
    qsizetype units = 0;
    for (; count > 0 && units < text.size(); --count) {
        const qsizetype last = text.size() - 1 - units;
        units += text[last].isLowSurrogate() && last > 0 && text[last - 1].isHighSurrogate() ? 2 : 1;
    }
    return units;
}

// A mark as a screen reader is given it: in brackets, and a run of one mark
// once, with how many.
QString spokenMark(const ReaderText::Piece& piece)
{
    QString mark = piece.mark;
    if (piece.count >= countedRun) {
        const auto count = static_cast<int>(piece.count);
        //: How many of one character a screen reader is told of at once, as in "[TAB 600 times]".
        const QString times = QCoreApplication::translate("ui::TListBox", "%n times", "", count);
        mark += QStringLiteral(" ") + times;
    }
    return QStringLiteral("[") + mark + QStringLiteral("]");
}

// What is given of a text, from its start or from its end, at most `most`
// characters of it: whole marks, and as many characters as fit. A run
// counted longer than that alone is given all the same, as the one piece.
class Given {
public:
    explicit Given(qsizetype most) : left_(most) {}

    const QString& text() const noexcept { return text_; }
    // Whether all of the text was given.
    bool whole() const noexcept { return whole_; }

    void fromStart(const ReaderText& text)
    {
        for (const ReaderText::Piece& piece : text.pieces()) {
            if (!add(piece, false)) {
                whole_ = false;
                return;
            }
        }
    }

    void fromEnd(const ReaderText& text)
    {
        for (auto piece = text.pieces().rbegin(); piece != text.pieces().rend(); ++piece) {
            if (!add(*piece, true)) {
                whole_ = false;
                return;
            }
        }
    }

private:
    // Whether all of the piece was given.
    bool add(const ReaderText::Piece& piece, bool before)
    {
        const auto give = [&](QStringView more) {
            if (before) {
                text_.prepend(more);
            } else {
                text_.append(more);
            }
            left_ -= charactersIn(more);
        };
        if (piece.mark.isEmpty()) {
            const qsizetype fit = std::min(left_, charactersIn(piece.plain));
            give(before ? QStringView(piece.plain).last(unitsOfLast(piece.plain, fit))
                        : QStringView(piece.plain).first(unitsOfFirst(piece.plain, fit)));
            return fit == charactersIn(piece.plain);
        }
        const QString mark = spokenMark(piece);
        const qsizetype repeats = piece.count < countedRun ? piece.count : 1;
        for (qsizetype one = 0; one < repeats; ++one) {
            if (charactersIn(mark) > left_ && !text_.isEmpty()) {
                return false;
            }
            give(mark);
        }
        return true;
    }

    QString text_;
    qsizetype left_;
    bool whole_ = true;
};

}  // namespace

qsizetype textCharacters(std::string_view line)
{
    const std::string_view text = hashcodes::SplitCodeLine(line).text;
    return static_cast<qsizetype>(
        std::count_if(text.begin(), text.end(), [](char byte) { return !isUtf8Continuation(byte); }));
}

QString accessibleLine(std::string_view line)
{
    return accessibleLine(line, textCharacters(line));
}

QString accessibleLine(std::string_view line, qsizetype characters)
{
    const hashcodes::CodeLineParts parts = hashcodes::SplitCodeLine(line);
    // A character is at most four bytes: these many bytes hold each end's.
    const ReaderEnds ends = readerEndsOf(parts.text, static_cast<std::size_t>(4 * accessibleEnds));
    Given whole(2 * accessibleEnds);
    whole.fromStart(ends.start);
    QString given;
    if (!ends.cut && whole.whole()) {
        given = whole.text();
    } else {
        Given start(accessibleEnds);
        start.fromStart(ends.start);
        Given end(accessibleEnds);
        end.fromEnd(ends.cut ? ends.end : ends.start);
        const auto count = static_cast<int>(characters);
        //: The length of a long line, which a screen reader is given only the ends of.
        const QString length = QCoreApplication::translate("ui::TListBox", "%n characters", "", count);
        given = start.text() + ellipsis + end.text() + QStringLiteral(" [") + length + u']';
    }
    given += fromBytes(parts.code);
    return given;
}

}  // namespace ui
