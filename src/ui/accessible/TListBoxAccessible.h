#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QString>

#include <list>
#include <vector>

namespace ui {

class LineAccessible;
class TListBox;

// What assistive technology sees of TListBox: a list whose items are the
// code lines, each with its text, place, selection and a toggle action, and
// a one-column table, through which a client selects lines (the AT-SPI bridge
// of Qt 6 offers selection through tables). Items are described when asked
// for, so a long list costs nothing until someone looks. An item stands for
// its line by its row, which follows the line as lines are added above it
// (a line equal to others goes after them): a client that holds an item, or
// keeps its name, still has that line, and nothing it asks of an item reads
// more of the line than its ends, however long the line. A line added is
// told as a new item. Only the items asked for last are kept, a few
// thousand, so that a client that reads every line of a long list holds none
// of them for long; Clear tells of the end of every item described, and
// ends them.
class TListBoxAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TListBoxAccessible(TListBox* box);
    TListBoxAccessible(const TListBoxAccessible&) = delete;
    TListBoxAccessible& operator=(const TListBoxAccessible&) = delete;
    ~TListBoxAccessible() override;

    void* interface_cast(QAccessible::InterfaceType type) override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    // The line the cursor is on while the list has the focus.
    QAccessibleInterface* focusChild() const override;

    QAccessibleInterface* caption() const override;
    QAccessibleInterface* summary() const override;
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    // Selects the line and puts the cursor on it, as a click would.
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    struct Item {
        LineAccessible* line;
        // Its registration, by which it is ended: the toolkit's cache may
        // have ended it first, as the program ends.
        QAccessible::Id id;
    };

    TListBox* listBox() const;
    void linesAdded(int first, int last);
    void linesAboutToGo();
    void forgetItems();
    // The first item held whose row is that one or below it.
    std::vector<Item>::iterator firstItemAtOrBelow(int row) const;
    // Ends the items asked for longest ago while more are held than allowed.
    void endOldestItems() const;

    // The items described and not yet ended, by row, and by when they were
    // last asked for, the least recently first.
    mutable std::vector<Item> byRow_;
    mutable std::list<LineAccessible*> recency_;
};

}  // namespace ui
