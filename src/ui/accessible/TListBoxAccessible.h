#pragma once

#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QString>

#include <cstddef>
#include <functional>
#include <list>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace ui {

class TListBox;

// What assistive technology sees of TListBox: a list whose items are the
// code lines, each with its text, place, selection and a toggle action, and
// a one-column table, through which a client selects lines (the AT-SPI bridge
// of Qt 6 offers selection through tables). Items are described when asked
// for, so a long list costs nothing until someone looks. An item stands for
// its line, known by its text and its place among the lines equal to it,
// which no line added changes (an equal line goes after them): lines added
// above it move it down with its line and cost it nothing, and a client that
// holds it, or keeps its name, still has that line. A line added is told as
// a new item. The items asked for longest ago end beyond a few thousand, so
// that a client that reads every line of a long list holds none of them for
// long; Clear tells of the end of every item described, and ends them.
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
    // An item's line and its place among the lines equal to it.
    using LineKey = std::pair<std::string_view, int>;
    struct LineKeyHash {
        std::size_t operator()(const LineKey& key) const noexcept
        {
            return std::hash<std::string_view>()(key.first) ^ static_cast<std::size_t>(key.second);
        }
    };
    struct Item {
        QAccessible::Id id;
        std::list<LineKey>::iterator recency;
    };

    TListBox* listBox() const;
    void linesAdded(int first, int last);
    void linesAboutToGo();
    void forgetItems();
    // Ends the items asked for longest ago while more are held than allowed.
    void endOldestItems() const;

    // The items described and not yet ended; their keys view the lines the
    // items hold. The least recently asked for first.
    mutable std::unordered_map<LineKey, Item, LineKeyHash> items_;
    mutable std::list<LineKey> recency_;
    mutable std::size_t heldBytes_ = 0;
};

}  // namespace ui
