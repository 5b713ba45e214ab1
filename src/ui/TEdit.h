#pragma once

#include <QChar>
#include <QClipboard>
#include <QLineEdit>
#include <QString>

namespace ui {

// The one-line edit box. Text that is pasted or dropped into it keeps only
// its first line, as a one-line edit box of the desktop does: a name copied
// from a terminal comes with its line end, and a line break in the text
// would split its code line in two in the saved file. Typing is the toolkit's
// own, which inserts no line breaks.
class TEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TEdit(QWidget* parent = nullptr);

signals:
    // Each character typed, before the edit box itself handles its key.
    void characterTyped(QChar character);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void pasteFirstLine(QClipboard::Mode mode);
};

// The first line of a text that is put into the edit box: the line breaks
// (CR, LF) it starts with are dropped, then it ends at the next one.
QString firstLine(const QString& text);

}  // namespace ui
