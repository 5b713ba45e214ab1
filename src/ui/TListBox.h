#pragma once

#include "ui/CodeListModel.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QString>
#include <QStyleOptionViewItem>

namespace ui {

class CodeLineDelegate;

// The sorted list box: a view over the code list it owns, whose rows its
// delegate draws (CodeLineDelegate). Every row has the height the delegate
// gives a line, so the view finds, paints and scrolls rows by arithmetic and
// keeps nothing per row: a list of millions of lines costs the view no more
// than an empty one. One line can be selected at a time; the platform's copy
// shortcut and the context menu copy it. Screen readers are told of each
// line Get Code adds, and of the list emptied.
class TListBox : public QAbstractItemView {
    Q_OBJECT

public:
    explicit TListBox(QWidget* parent = nullptr);

    CodeListModel& Items() noexcept { return *items_; }
    const CodeListModel& Items() const noexcept { return *items_; }

    // Puts the selected line on the clipboard; nothing when none is selected.
    void copySelection() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // Type-ahead: keys typed in quick succession add up to one text, and the
    // cursor goes to the next line that starts with it, ASCII case ignored,
    // by the toolkit's rules but found by binary search in the sorted list.
    void keyboardSearch(const QString& search) override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

protected slots:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    // Every row's: the delegate's for a line, whichever line it is.
    int rowHeight() const;
    int topRow() const;
    int visibleRows() const;
    int lineCount() const;
    // Where a row's top is in the viewport: in 64 bits, as rows far from the
    // top lie further than int reaches.
    qint64 rowTop(qint64 row) const;
    void notifyFocusedLine(const QModelIndex& index);
    void announceEmptied();
    void hover(const QModelIndex& index);
    // A row's item as its delegate is given it to draw.
    QStyleOptionViewItem rowOption(qint64 row) const;

    CodeListModel* items_;
    CodeLineDelegate* rowDelegate_;
    bool enteringFocus_ = false;
    // The line under the pointer, followed as lines come and go.
    QPersistentModelIndex hovered_;
    QString typed_;
    QElapsedTimer sinceTyped_;
};

}  // namespace ui
