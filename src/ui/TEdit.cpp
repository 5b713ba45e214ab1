#include "ui/TEdit.h"

#include "ui/Framework.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <memory>

namespace ui {

namespace {

bool isLineBreak(QChar character)
{
    return character == QLatin1Char('\r') || character == QLatin1Char('\n');
}

// What assistive technology sees of the edit box, and of the save dialog's
// name field: an editable one-line text with its cursor, selection and
// characters, as the toolkit's own interface for an edit box offers them,
// except that the text, which has no attributes, is one attribute run from
// its start to its end: screen readers join the toolkit's empty run at each
// offset into a range a character short. The toolkit's class is not public,
// so the interface is built whole here. What it puts into TEdit keeps TEdit's
// one line.
class LineEditAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    // A text as it may go into the edit box.
    QString kept(const QString& text) const
    {
        return qobject_cast<const TEdit*>(edit()) != nullptr ? firstLine(text) : text;
    }
};

// The save dialog's name field: the toolkit's own file dialog names it so.
QAccessibleInterface* fileNameFieldFactory(const QString& className, QObject* object)
{
    auto* field = qobject_cast<QLineEdit*>(object);
    // Asked for its own class first, before the toolkit's interface for any
    // QLineEdit.
    if (field == nullptr || className != QLatin1String(object->metaObject()->className()) ||
        field->objectName() != QLatin1String("fileNameEdit") ||
        qobject_cast<QFileDialog*>(field->window()) == nullptr) {
        return nullptr;
    }
    return new LineEditAccessible(field);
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

}  // namespace

QString firstLine(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && isLineBreak(text[start])) {
        ++start;
    }
    qsizetype end = start;
    while (end < text.size() && !isLineBreak(text[end])) {
        ++end;
    }
    // A text without line breaks is handed back as it is, without a copy.
    return start == 0 && end == text.size() ? text : text.sliced(start, end - start);
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    installAccessibleFactory<TEdit, LineEditAccessible>();
    static const bool fileNameFieldInstalled = [] {
        QAccessible::installFactory(fileNameFieldFactory);
        return true;
    }();
    (void)fileNameFieldInstalled;
}

bool TEdit::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // A single character typed; a bare modifier, an arrow or an input
        // method's several characters are not reported.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (typed.size() == 1) {
            emit characterTyped(typed.front());
        }
    }
    return QLineEdit::event(event);
}

void TEdit::pasteFirstLine(QClipboard::Mode mode)
{
    if (isReadOnly()) {
        return;
    }
    const QString pasted = firstLine(QGuiApplication::clipboard()->text(mode));
    // As the toolkit's own paste: nothing to put in and nothing selected to
    // replace leaves the text and its undo history alone.
    if (!pasted.isEmpty() || hasSelectedText()) {
        insert(pasted);
    }
}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Paste) {
        pasteFirstLine(QClipboard::Clipboard);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the primary selection where the desktop has
    // one (X11).
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() && !isReadOnly()) {
        deselect();
        pasteFirstLine(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The toolkit's own menu, with its Paste taking the first line too. The
    // action is known by its text, which the toolkit builds from the same
    // translation.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    const QString pasteText = qtText("QLineEdit", "&Paste");
    for (QAction* action : menu->actions()) {
        if (action->text().section(QLatin1Char('\t'), 0, 0) == pasteText) {
            QObject::disconnect(action, &QAction::triggered, this, nullptr);
            QObject::connect(action, &QAction::triggered, this, [this] { pasteFirstLine(QClipboard::Clipboard); });
        }
    }
    menu->exec(event->globalPos());
}

void TEdit::dropEvent(QDropEvent* event)
{
    const QMimeData* dropped = event->mimeData();
    if (dropped == nullptr || !dropped->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    QMimeData kept;
    kept.setText(firstLine(dropped->text()));
    QDropEvent trimmed(event->position(), event->possibleActions(), &kept, event->buttons(), event->modifiers(),
                       event->type());
    trimmed.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&trimmed);
    event->setDropAction(trimmed.dropAction());
    event->setAccepted(trimmed.isAccepted());
}

void TEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Input methods that paste (clipboard managers among them) commit the
    // text they paste.
    const QString commit = event->commitString();
    const QString kept = firstLine(commit);
    if (kept.size() == commit.size()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent trimmed(event->preeditString(), event->attributes());
    trimmed.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&trimmed);
    event->setAccepted(trimmed.isAccepted());
}

}  // namespace ui
