#include "ui/accessible/LineEditAccessible.h"

#include "ui/TEdit.h"

#include <QFontMetrics>

namespace ui {

QString LineEditAccessible::kept(const QString& text) const
{
    return qobject_cast<const TEdit*>(edit()) != nullptr ? firstLine(text) : text;
}

void* LineEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    switch (type) {
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
    case QAccessible::EditableTextInterface:
        return static_cast<QAccessibleEditableTextInterface*>(this);
    default:
        return QAccessibleWidget::interface_cast(type);
    }
}

QAccessible::State LineEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = edit()->isReadOnly();
    state.editable = !edit()->isReadOnly();
    state.selectableText = true;
    return state;
}

QString LineEditAccessible::text(QAccessible::Text kind) const
{
    return kind == QAccessible::Value ? edit()->text() : QAccessibleWidget::text(kind);
}

void LineEditAccessible::setText(QAccessible::Text kind, const QString& text)
{
    if (kind == QAccessible::Value) {
        edit()->setText(kept(text));
    }
}

void LineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
    if (selectionIndex == 0 && edit()->hasSelectedText()) {
        *startOffset = edit()->selectionStart();
        *endOffset = edit()->selectionEnd();
    }
}

int LineEditAccessible::selectionCount() const
{
    return edit()->hasSelectedText() ? 1 : 0;
}

void LineEditAccessible::addSelection(int startOffset, int endOffset)
{
    // One line has one selection: a new one replaces it.
    setSelection(0, startOffset, endOffset);
}

void LineEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0) {
        edit()->deselect();
    }
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0) {
        edit()->setSelection(startOffset, endOffset - startOffset);
    }
}

int LineEditAccessible::cursorPosition() const
{
    return edit()->cursorPosition();
}

void LineEditAccessible::setCursorPosition(int position)
{
    edit()->setCursorPosition(position);
}

QString LineEditAccessible::text(int startOffset, int endOffset) const
{
    return edit()->text().mid(startOffset, endOffset - startOffset);
}

int LineEditAccessible::characterCount() const
{
    return static_cast<int>(edit()->text().size());
}

QRect LineEditAccessible::characterRect(int offset) const
{
    const QString shown = edit()->text();
    if (offset < 0 || offset >= shown.size()) {
        return {};
    }
    // The text scrolls sideways under the cursor, whose place the edit box
    // gives: a character's place is measured from there.
    const QFontMetrics metrics(edit()->font());
    const int cursor = edit()->cursorPosition();
    const QRect cursorArea = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int cursorX = cursorArea.center().x();
    const int x = offset >= cursor ? cursorX + metrics.horizontalAdvance(shown.mid(cursor, offset - cursor))
                                   : cursorX - metrics.horizontalAdvance(shown.mid(offset, cursor - offset));
    const QRect area(x, cursorArea.top(), metrics.horizontalAdvance(shown.mid(offset, 1)), cursorArea.height());
    return {edit()->mapToGlobal(area.topLeft()), area.size()};
}

int LineEditAccessible::offsetAtPoint(const QPoint& point) const
{
    return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
}

void LineEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The edit box scrolls to show its cursor: the end, then the start.
    edit()->setCursorPosition(endIndex);
    edit()->setCursorPosition(startIndex);
}

QString LineEditAccessible::attributes(int /*offset*/, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void LineEditAccessible::deleteText(int startOffset, int endOffset)
{
    edit()->setText(edit()->text().remove(startOffset, endOffset - startOffset));
}

void LineEditAccessible::insertText(int offset, const QString& text)
{
    edit()->setText(edit()->text().insert(offset, kept(text)));
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    edit()->setText(edit()->text().replace(startOffset, endOffset - startOffset, kept(text)));
}

}  // namespace ui
