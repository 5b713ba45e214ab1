#include "ui/CodeLineToolTip.h"

#include "hashcodes/ElfHash.h"
#include "ui/MarkedText.h"
#include "ui/TextBytes.h"
#include "ui/TextEnds.h"

namespace ui {

namespace {

// A tooltip shows at most this many bytes from each end of the text, about
// thirty lines of it.
constexpr std::size_t heldBytes = 1024;

// Characters on one line of the tooltip.
constexpr qsizetype lineLength = 64;

constexpr QChar leftToRightIsolate = u'\u2066';
constexpr QChar rightToLeftIsolate = u'\u2067';
constexpr QChar popDirectionalIsolate = u'\u2069';

// The text as rich text, a line break after every lineLength characters or
// so, never inside a character or a mark.
QString Wrapped(const MarkedText& text, const QString& markStyle)
{
    QString rich;
    qsizetype lineStart = 0;
    qsizetype done = 0;
    const auto plainUpTo = [&](qsizetype end) {
        while (done < end) {
            const qsizetype breakAt = text.CutAtOrBefore(std::min(end, lineStart + lineLength));
            if (breakAt <= done || breakAt >= end) {
                rich += text.Shown().mid(done, end - done).toHtmlEscaped();
                done = end;
            } else {
                rich += text.Shown().mid(done, breakAt - done).toHtmlEscaped() + QStringLiteral("<br>");
                done = lineStart = breakAt;
            }
        }
    };
    for (const MarkedText::Mark& mark : text.Marks()) {
        plainUpTo(mark.start);
        rich +=
            QStringLiteral("<span style=\"%1\">%2</span>").arg(markStyle, text.Shown().mid(mark.start, mark.length));
        done = mark.start + mark.length;
    }
    plainUpTo(text.Size());
    return rich;
}

}  // namespace

QString CodeLineToolTip(std::string_view line, const QPalette& colours)
{
    const hashcodes::CodeLineParts parts = hashcodes::SplitCodeLine(line);
    MarkedText text;
    if (parts.text.size() > 2 * heldBytes) {
        text = MarkedText(FromBytes(Utf8Prefix(parts.text, heldBytes)));
        text.Append(MarkedText(QStringLiteral("\u2026")));
        text.Append(MarkedText(FromBytes(Utf8Suffix(parts.text, heldBytes))));
    } else {
        text = MarkedText(FromBytes(parts.text));
    }
    QColor markBackground = colours.color(QPalette::ToolTipBase);
    const QColor ink = colours.color(QPalette::ToolTipText);
    markBackground.setRgbF(0.75F * markBackground.redF() + 0.25F * ink.redF(),
                           0.75F * markBackground.greenF() + 0.25F * ink.greenF(),
                           0.75F * markBackground.blueF() + 0.25F * ink.blueF());
    const QString markStyle = QStringLiteral("background-color:%1; font-size:small").arg(markBackground.name());
    const QChar isolate = text.Shown().isRightToLeft() ? rightToLeftIsolate : leftToRightIsolate;
    // In one pass, so that a "%1" in the text stays as typed.
    return QStringLiteral("<p dir=\"ltr\" style=\"white-space:pre-wrap\">%1%2%3%4</p>")
        .arg(QString(isolate), Wrapped(text, markStyle), QString(popDirectionalIsolate),
             FromBytes(parts.code).toHtmlEscaped());
}

}  // namespace ui
