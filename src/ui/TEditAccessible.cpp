/*
 * Answers an accessibility client's questions about a one-line edit box, and carries out its
 * requests, by translating them into calls on the widget. No text, cursor or selection is kept
 * here: every answer is read from the edit box at the time of the call, so there is nothing to
 * keep in step. A client reaches the text and editing methods through the pointers interface_cast
 * gives it. Offsets count QChars from 0, and an end offset is one past the last character.
 */
#include "ui/TEditAccessible.h"

#include "ui/AccessibleFactory.h"
#include "ui/TEdit.h"

#include <QFontMetrics>

namespace ui {

TEditAccessible::TEditAccessible(TEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

void TEditAccessible::installFactory()
{
    InstallAccessibleFactory<TEdit, TEditAccessible>();
}

// The cast holds because the constructor takes nothing but a TEdit.
TEdit* TEditAccessible::edit() const
{
    return static_cast<TEdit*>(widget());
}

// The result loses its type, so each cast must first select the right base: the bases lie at
// different addresses within the object, and a plain "this" would point at the wrong one.
void* TEditAccessible::interface_cast(QAccessible::InterfaceType type)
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

QAccessible::State TEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = edit()->isReadOnly();
    state.editable = !edit()->isReadOnly();
    state.selectableText = true;
    return state;
}

QString TEditAccessible::text(QAccessible::Text kind) const
{
    return kind == QAccessible::Value ? edit()->text() : QAccessibleWidget::text(kind);
}

void TEditAccessible::setText(QAccessible::Text kind, const QString& text)
{
    if (kind == QAccessible::Value) {
        edit()->setText(text);
    }
}

void TEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
    // Without a selection the edit box gives -1 as its start, so both offsets stay 0 instead.
    if (selectionIndex == 0 && edit()->hasSelectedText()) {
        *startOffset = edit()->selectionStart();
        *endOffset = edit()->selectionEnd();
    }
}

int TEditAccessible::selectionCount() const
{
    return edit()->hasSelectedText() ? 1 : 0;
}

void TEditAccessible::addSelection(int startOffset, int endOffset)
{
    // One line has one selection: a new one replaces it.
    setSelection(0, startOffset, endOffset);
}

void TEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0) {
        edit()->deselect();
    }
}

void TEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0) {
        // The edit box takes a start and a length: offsets 2 and 5 become start 2, length 3.
        edit()->setSelection(startOffset, endOffset - startOffset);
    }
}

int TEditAccessible::cursorPosition() const
{
    return edit()->cursorPosition();
}

void TEditAccessible::setCursorPosition(int position)
{
    edit()->setCursorPosition(position);
}

QString TEditAccessible::text(int startOffset, int endOffset) const
{
    return edit()->text().mid(startOffset, endOffset - startOffset);
}

int TEditAccessible::characterCount() const
{
    return static_cast<int>(edit()->text().size());
}

QRect TEditAccessible::characterRect(int offset) const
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
    // With the cursor at 5, character 2 starts left of it by the width of characters 2 to 4;
    // character 7 starts right of it by the width of 5 and 6.
    const int x = offset >= cursor ? cursorX + metrics.horizontalAdvance(shown.mid(cursor, offset - cursor))
                                   : cursorX - metrics.horizontalAdvance(shown.mid(offset, cursor - offset));
    const QRect area(x, cursorArea.top(), metrics.horizontalAdvance(shown.mid(offset, 1)), cursorArea.height());
    return {edit()->mapToGlobal(area.topLeft()), area.size()};
}

int TEditAccessible::offsetAtPoint(const QPoint& point) const
{
    return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
}

void TEditAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The edit box scrolls to show its cursor: the end, then the start.
    edit()->setCursorPosition(endIndex);
    // Coming last, the start is the end that stays in view when the range is wider than the box;
    // the cursor is left there.
    edit()->setCursorPosition(startIndex);
}

QString TEditAccessible::attributes(int /*offset*/, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void TEditAccessible::deleteText(int startOffset, int endOffset)
{
    // This edit and the two below change a copy of the text and set it whole, which moves the
    // cursor to the end and clears the selection and the undo history.
    edit()->setText(edit()->text().remove(startOffset, endOffset - startOffset));
}

void TEditAccessible::insertText(int offset, const QString& text)
{
    edit()->setText(edit()->text().insert(offset, text));
}

void TEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    // Replacing 1 to 3 of "abcd" with "x" gives "axd".
    edit()->setText(edit()->text().replace(startOffset, endOffset - startOffset, text));
}

}  // namespace ui
