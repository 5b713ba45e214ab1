#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLineEdit>
#include <QPoint>
#include <QRect>
#include <QString>

namespace ui {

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
    QString kept(const QString& text) const;
};

}  // namespace ui
