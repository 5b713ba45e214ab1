/*
 * Copies a text with each NUL replaced by its bracketed mark.
 */
#include "ui/AccessibleText.h"

#include "ui/VisibleMarks.h"

namespace ui {

QString AccessibleText(QStringView text)
{
    const std::string_view mark = VisibleMark(U'\0');
    // The size is passed because a string_view need not end in NUL.
    const QString nul = u'[' + QLatin1String(mark.data(), static_cast<qsizetype>(mark.size())) + u']';
    QString carried = text.toString();
    carried.replace(QChar(u'\0'), nul);
    return carried;
}

}  // namespace ui
