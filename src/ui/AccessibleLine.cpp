#include "ui/AccessibleLine.h"

#include "hashcodes/ElfHash.h"
#include "ui/MarkedText.h"
#include "ui/TextBytes.h"
#include "ui/TextEnds.h"

#include <QCoreApplication>
#include <QStringView>

#include <algorithm>
#include <cstddef>

namespace ui {

namespace {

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
    QString given;
    if (characters <= 2 * accessibleEnds) {
        appendBracketingMarks(given, fromBytes(parts.text));
    } else {
        // A character is at most four bytes: these many bytes hold the ends.
        const TextEnds ends = endsOf(parts.text, static_cast<std::size_t>(4 * accessibleEnds));
        appendBracketingMarks(given, QStringView(ends.start).first(unitsOfFirst(ends.start, accessibleEnds)));
        given += ellipsis;
        appendBracketingMarks(given, QStringView(ends.end).last(unitsOfLast(ends.end, accessibleEnds)));
        const auto count = static_cast<int>(characters);
        //: The length of a long line, which a screen reader is given only the ends of.
        const QString length = QCoreApplication::translate("ui::TListBox", "%n characters", "", count);
        given += QStringLiteral(" [") + length + u']';
    }
    given += fromBytes(parts.code);
    return given;
}

}  // namespace ui
