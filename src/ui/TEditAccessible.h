#pragma once

#include <QAccessibleWidget>

namespace ui {

class TEdit;

// What assistive technology sees of TEdit: an editable one-line text with
// its cursor, selection and characters, as the toolkit's own interface for
// an edit box offers them, except that the text, which has no attributes,
// is one attribute run from its start to its end. The toolkit's own (Qt 6.4
// and 6.8 alike) reports an empty run at each offset, which Orca 43 joins
// into a range one character short of the text and reads "print" for
// "printf"; Orca 48 takes the empty run at the start for the whole text.
// The toolkit's class is not public, so the interface is built whole here.
class TEditAccessible final : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    explicit TEditAccessible(TEdit* edit);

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

    // Lets the toolkit find this interface for every TEdit.
    static void installFactory();

private:
    TEdit* edit() const;
};

}  // namespace ui
