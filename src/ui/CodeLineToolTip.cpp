#include "ui/CodeLineToolTip.h"

#include "hashcodes/ElfHash.h"
#include "ui/MarkedText.h"
#include "ui/TextBytes.h"
#include "ui/TextEnds.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFontMetrics>
#include <QHash>
#include <QStringList>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ui {

namespace {

// A tooltip shows at most this many bytes from each end of the text.
constexpr std::size_t toolTipHeldBytes = 1024;

constexpr QChar rightToLeftIsolate = u'\u2067';

// What sets a tooltip's marks side by side apart: a thin space.
constexpr QChar markSpace = u'\u2009';

// The tooltip's lines: pieces of a text, each as wide as the room at most.
class ToolTipLines {
public:
    ToolTipLines(const QFont& font, const QPaintDevice& device, qreal width) : metrics_(font, &device), width_(width) {}

    // Where each line of the text starts, filling lines between characters.
    std::vector<qsizetype> starts(const MarkedText& text, qreal firstLineTaken = 0)
    {
        std::vector<qsizetype> starts{0};
        const std::vector<qsizetype> cuts = text.cuts(0, text.size());
        qreal taken = firstLineTaken;
        for (std::size_t next = 1; next < cuts.size(); ++next) {
            const QString piece = text.shown().mid(cuts[next - 1], cuts[next] - cuts[next - 1]);
            const qreal character = widthOf(piece) + (piece.startsWith(leftToRightIsolate) ? widthOf(markSpace) : 0);
            if (taken + character > width_ && cuts[next - 1] > starts.back()) {
                starts.push_back(cuts[next - 1]);
                taken = 0;
            }
            taken += character;
        }
        lastTaken_ = taken;
        return starts;
    }

    // How much of its last line the text laid out last takes.
    qreal lastTaken() const noexcept { return lastTaken_; }
    qreal width() const noexcept { return width_; }

    // Marks are measured in the text's font, wider than the smaller one they
    // are shown in, so that a line never ends up wider than measured.
    qreal widthOf(const QString& character)
    {
        const auto known = widths_.constFind(character);
        if (known != widths_.constEnd()) {
            return *known;
        }
        return *widths_.insert(character, metrics_.horizontalAdvance(character));
    }

private:
    QFontMetricsF metrics_;
    qreal width_;
    qreal lastTaken_ = 0;
    QHash<QString, qreal> widths_;
};

// A piece of the text as rich text, its marks set off in markStyle.
QString richText(const MarkedText& text, qsizetype from, qsizetype to, const QString& markStyle)
{
    QString rich;
    qsizetype done = from;
    for (const MarkedText::Mark& mark : text.marks()) {
        if (mark.start < from || mark.start >= to) {
            continue;
        }
        // Marks side by side are set apart, as the row frames each.
        if (done > from && mark.start - done == 2) {
            rich += QString(text.shown()[done]) + markSpace + text.shown()[done + 1];
            done = mark.start;
        }
        rich += text.shown().mid(done, mark.start - done).toHtmlEscaped();
        rich +=
            QStringLiteral("<span style=\"%1\">%2</span>").arg(markStyle, text.shown().mid(mark.start, mark.length));
        done = mark.start + mark.length;
    }
    rich += text.shown().mid(done, to - done).toHtmlEscaped();
    return rich;
}

// How a tooltip sets off its marks: on a background between its own and its
// text's colour.
QString markStyleIn(const QPalette& colours)
{
    QColor markBackground = colours.color(QPalette::ToolTipBase);
    const QColor ink = colours.color(QPalette::ToolTipText);
    markBackground.setRgbF(0.75F * markBackground.redF() + 0.25F * ink.redF(),
                           0.75F * markBackground.greenF() + 0.25F * ink.greenF(),
                           0.75F * markBackground.blueF() + 0.25F * ink.blueF());
    return QStringLiteral("background-color:%1; font-size:small").arg(markBackground.name());
}

// What a tooltip shows of a line: the start of its text, and the end of a
// text cut to its ends, with its marks; and its code.
struct ToolTipText {
    MarkedText head;
    MarkedText tail;  // of a cut text only
    bool cut = false;
    QString code;
    QString markStyle;

    // The tooltip as rich text, its lines at most width wide by the font's
    // own sizes, and at most mostLines of them (at least 3); and how many.
    std::pair<QString, std::size_t> inLines(const QFont& font, const QPaintDevice& device, qreal width,
                                            std::size_t mostLines) const
    {
        const MarkedText& end = cut ? tail : head;
        const MarkedText dots(QStringView(&ellipsis, 1));
        ToolTipLines lines(font, device, width);
        std::vector<qsizetype> headStarts = lines.starts(head);
        std::vector<qsizetype> tailStarts = cut ? lines.starts(tail) : headStarts;
        const bool codeOnItsOwnLine = lines.lastTaken() + lines.widthOf(code) > lines.width();
        const std::size_t codeLines = codeOnItsOwnLine ? 1 : 0;
        // The start and the end, with an ellipsis on a line between them,
        // where the whole would be taller than the room.
        std::vector<std::pair<qsizetype, qsizetype>> headLines;
        std::vector<std::pair<qsizetype, qsizetype>> tailLines;
        const auto linesOf = [](const std::vector<qsizetype>& starts, qsizetype size, std::size_t first,
                                std::size_t last) {
            std::vector<std::pair<qsizetype, qsizetype>> pieces;
            for (std::size_t line = first; line < last; ++line) {
                pieces.emplace_back(starts[line], line + 1 < starts.size() ? starts[line + 1] : size);
            }
            return pieces;
        };
        if (!cut && headStarts.size() + codeLines <= mostLines) {
            headLines = linesOf(headStarts, head.size(), 0, headStarts.size());
        } else {
            const std::size_t room = mostLines - 1 - codeLines;
            const std::size_t fromHead = std::min(headStarts.size(), room / 2);
            const std::size_t fromTail = std::min(tailStarts.size() - (cut ? 0 : fromHead), room - fromHead);
            headLines = linesOf(headStarts, head.size(), 0, fromHead);
            tailLines = linesOf(tailStarts, end.size(), tailStarts.size() - fromTail, tailStarts.size());
        }

        QStringList rich;
        for (const auto& [from, to] : headLines) {
            rich.append(richText(head, from, to, markStyle));
        }
        if (!tailLines.empty() || cut || (!headLines.empty() && headLines.back().second < head.size())) {
            rich.append(richText(dots, 0, dots.size(), markStyle));
        }
        for (const auto& [from, to] : tailLines) {
            rich.append(richText(end, from, to, markStyle));
        }
        // The text isolated in the direction of its first strong letter, the
        // code after it left to right, and no line broken but where it is
        // broken here.
        const QChar isolate = head.shown().isRightToLeft() ? rightToLeftIsolate : leftToRightIsolate;
        return {QStringLiteral("<p dir=\"ltr\" style=\"white-space:pre\">") + isolate +
                    rich.join(QStringLiteral("<br>")) + popDirectionalIsolate +
                    (codeOnItsOwnLine ? QStringLiteral("<br>") : QString()) + code.toHtmlEscaped() +
                    QStringLiteral("</p>"),
                static_cast<std::size_t>(rich.size()) + codeLines};
    }
};

}  // namespace

QString codeLineToolTip(std::string_view line, const QPalette& colours, const QFont& font, const QSize& space,
                        QPaintDevice& device)
{
    const hashcodes::CodeLineParts parts = hashcodes::SplitCodeLine(line);
    const ReaderEnds ends = readerEndsOf(parts.text, toolTipHeldBytes);
    const ToolTipText text{
        MarkedText(ends.start), ends.cut ? MarkedText(ends.end) : MarkedText(), ends.cut, fromBytes(parts.code),
        markStyleIn(colours),
    };

    // The tooltip shows its text in a document as this one lays it out: in
    // the tooltip's font at the device's resolution, and whichever fonts the
    // machine falls back on for characters it lacks, whose lines may be
    // taller or wider. Room for the tooltip's frame and margins is left on
    // each side.
    QTextDocument laidOut;
    laidOut.documentLayout()->setPaintDevice(&device);
    laidOut.setDefaultFont(font);
    const QFontMetricsF metrics(font, &device);
    const QSizeF room(space.width() - 4 * metrics.height(), space.height() - 2 * metrics.height());
    const qreal margins = 2 * laidOut.documentMargin();
    const qreal narrowest = metrics.averageCharWidth();
    // The lines are first fitted by the font's own sizes, then measured as
    // laid out, and fewer or narrower ones made while they do not fit: each
    // turn makes them fewer or narrower, down to three or a character's
    // width, so the turns end.
    qreal width = std::max(narrowest, room.width() - margins);
    std::size_t mostLines =
        static_cast<std::size_t>(std::max<qreal>(3, std::floor((room.height() - margins) / metrics.lineSpacing())));
    // Laid out at a width of its own, the document lays its lines out once
    // (without one, twice: once more for the width they take), and its ideal
    // width is theirs, as its lines are broken only where the text breaks.
    laidOut.setTextWidth(room.width());
    for (;;) {
        const auto [rich, lineCount] = text.inLines(font, device, width, mostLines);
        laidOut.setHtml(rich);
        const QSizeF size(laidOut.idealWidth(), laidOut.size().height());
        const bool tooWide = size.width() > room.width() && width > narrowest;
        const bool tooTall = size.height() > room.height() && lineCount > 3;
        if (!tooWide && !tooTall) {
            return rich;
        }
        if (tooWide) {
            width = std::max(narrowest, width - std::ceil(size.width() - room.width()));
        }
        if (tooTall) {
            const qreal lineHeight = (size.height() - margins) / static_cast<qreal>(lineCount);
            const auto fitting = static_cast<std::size_t>(std::floor((room.height() - margins) / lineHeight));
            mostLines = std::max<std::size_t>(3, std::min(lineCount - 1, fitting));
        }
    }
}

}  // namespace ui
