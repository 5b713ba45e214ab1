#include "ui/TEdit.h"

#include "ui/KeyboardMenu.h"
#include "ui/Translations.h"

#include <QContextMenuEvent>
#include <QDropEvent>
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

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {}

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
    if (openMenuForKey(*this, *event)) {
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
    if (event->reason() == QContextMenuEvent::Keyboard) {
        startOnFirstEntry(*menu);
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
