#include "ui/accessible/TListBoxAccessible.h"

#include "ui/TListBox.h"

#include <QAbstractItemModel>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <iterator>
#include <string>

namespace ui {

namespace {

// Lines added at once beyond this are counted, not told one by one.
constexpr int linesToldOneByOne = 64;

// The most items held at once, and the most bytes of their lines: a few
// screens of any list, far more than a client reads at a time.
constexpr std::size_t heldItems = 4096;
constexpr std::size_t heldItemBytes = std::size_t{8} << 20;

class LineAccessible final : public QAccessibleInterface,
                             public QAccessibleTableCellInterface,
                             public QAccessibleActionInterface {
public:
    LineAccessible(TListBox* box, std::string_view line, int place) : box_(box), line_(line), place_(place) {}

    const TListBox* listBox() const { return box_; }
    std::string_view line() const { return line_; }

    // The row its line is on now; -1 once the line is gone.
    int row() const
    {
        const CodeListModel& lines = box_->Items();
        const int row = lines.firstRowOf(line_) + place_;
        return row < lines.rowCount() && lines.line(row) == line_ ? row : -1;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        switch (type) {
        case QAccessible::TableCellInterface:
            return static_cast<QAccessibleTableCellInterface*>(this);
        case QAccessible::ActionInterface:
            return static_cast<QAccessibleActionInterface*>(this);
        default:
            return nullptr;
        }
    }

    bool isValid() const override { return row() >= 0; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return box_->window()->windowHandle(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(box_); }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? modelIndex().data(Qt::AccessibleTextRole).toString() : QString();
    }
    void setText(QAccessible::Text /*kind*/, const QString& /*text*/) override {}

    QRect rect() const override
    {
        const QRect area = box_->visualRect(modelIndex());
        return QRect(box_->viewport()->mapToGlobal(area.topLeft()), area.size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QModelIndex index = modelIndex();
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        state.focused = box_->hasFocus() && box_->currentIndex() == index;
        state.invisible = !box_->viewport()->rect().intersects(box_->visualRect(index));
        return state;
    }

    bool isSelected() const override { return box_->selectionModel()->isSelected(modelIndex()); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return row(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& action) override
    {
        if (action != toggleAction()) {
            return;
        }
        QAccessibleTableInterface* list = parent()->tableInterface();
        if (isSelected()) {
            list->unselectRow(row());
        } else {
            list->selectRow(row());
        }
    }
    QStringList keyBindingsForAction(const QString& /*action*/) const override { return {}; }

private:
    QModelIndex modelIndex() const { return box_->Items().index(row(), 0); }

    TListBox* box_;
    std::string line_;
    // Its line's place among the lines equal to it.
    int place_;
};

}  // namespace

TListBoxAccessible::TListBoxAccessible(TListBox* box) : QAccessibleWidget(box, QAccessible::List)
{
    const CodeListModel* model = &box->Items();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, box,
                     [this](const QModelIndex& /*parent*/, int first, int last) { linesAdded(first, last); });
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, box, [this] { linesAboutToGo(); });
    QObject::connect(model, &QAbstractItemModel::modelReset, box, [this] { forgetItems(); });
}

TListBoxAccessible::~TListBoxAccessible()
{
    forgetItems();
}

void* TListBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface) {
        return static_cast<QAccessibleTableInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

TListBox* TListBoxAccessible::listBox() const
{
    return static_cast<TListBox*>(widget());
}

void TListBoxAccessible::forgetItems()
{
    for (const auto& [key, item] : items_) {
        QAccessible::deleteAccessibleInterface(item.id);
    }
    items_.clear();
    recency_.clear();
    heldBytes_ = 0;
}

void TListBoxAccessible::endOldestItems() const
{
    while (recency_.size() > heldItems || (heldBytes_ > heldItemBytes && recency_.size() > 1)) {
        const auto oldest = items_.find(recency_.front());
        const QAccessible::Id id = oldest->second.id;
        heldBytes_ -= oldest->first.first.size();
        items_.erase(oldest);
        recency_.pop_front();
        // Last, as the key viewed the line the item holds.
        QAccessible::deleteAccessibleInterface(id);
    }
}

void TListBoxAccessible::linesAdded(int first, int last)
{
    if (!QAccessible::isActive()) {
        return;
    }
    // The toolkit's bridge turns this into the list's children-changed.
    for (int row = first; row <= std::min(last, first + linesToldOneByOne - 1); ++row) {
        QAccessibleEvent event(listBox(), QAccessible::ObjectCreated);
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
    }
}

void TListBoxAccessible::linesAboutToGo()
{
    if (!QAccessible::isActive()) {
        return;
    }
    // While they still stand: the items a client has been told of end.
    for (const auto& [key, item] : items_) {
        QAccessibleEvent event(QAccessible::accessibleInterface(item.id), QAccessible::ObjectDestroyed);
        QAccessible::updateAccessibility(&event);
    }
}

int TListBoxAccessible::childCount() const
{
    return listBox()->Items().rowCount();
}

QAccessibleInterface* TListBoxAccessible::child(int index) const
{
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    const CodeListModel& lines = listBox()->Items();
    const std::string_view line = lines.line(index);
    const int place = index - lines.firstRowOf(line);
    if (const auto known = items_.find(LineKey(line, place)); known != items_.end()) {
        recency_.splice(recency_.end(), recency_, known->second.recency);
        return QAccessible::accessibleInterface(known->second.id);
    }
    // Registered interfaces belong to the toolkit's cache; they are deleted
    // through it as they end.
    auto* item = new LineAccessible(listBox(), line, place);
    const LineKey key(item->line(), place);
    recency_.push_back(key);
    items_.emplace(key, Item{QAccessible::registerAccessibleInterface(item), std::prev(recency_.end())});
    heldBytes_ += line.size();
    endOldestItems();
    return item;
}

int TListBoxAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* line = dynamic_cast<const LineAccessible*>(child);
    return line != nullptr && line->listBox() == listBox() ? line->row() : -1;
}

QAccessibleInterface* TListBoxAccessible::childAt(int x, int y) const
{
    const QModelIndex index = listBox()->indexAt(listBox()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* TListBoxAccessible::focusChild() const
{
    const QModelIndex current = listBox()->currentIndex();
    if (listBox()->hasFocus() && current.isValid()) {
        return child(current.row());
    }
    return QAccessibleWidget::focusChild();
}

QAccessibleInterface* TListBoxAccessible::caption() const
{
    return nullptr;
}

QAccessibleInterface* TListBoxAccessible::summary() const
{
    return nullptr;
}

QAccessibleInterface* TListBoxAccessible::cellAt(int row, int column) const
{
    return column == 0 ? child(row) : nullptr;
}

int TListBoxAccessible::selectedCellCount() const
{
    return selectedRowCount();
}

QList<QAccessibleInterface*> TListBoxAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    for (const int row : selectedRows()) {
        cells.append(child(row));
    }
    return cells;
}

QString TListBoxAccessible::columnDescription(int /*column*/) const
{
    return {};
}

QString TListBoxAccessible::rowDescription(int /*row*/) const
{
    return {};
}

int TListBoxAccessible::selectedColumnCount() const
{
    return 0;
}

int TListBoxAccessible::selectedRowCount() const
{
    return static_cast<int>(listBox()->selectionModel()->selectedRows().size());
}

int TListBoxAccessible::columnCount() const
{
    return 1;
}

int TListBoxAccessible::rowCount() const
{
    return childCount();
}

QList<int> TListBoxAccessible::selectedColumns() const
{
    return {};
}

QList<int> TListBoxAccessible::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : listBox()->selectionModel()->selectedRows()) {
        rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool TListBoxAccessible::isColumnSelected(int /*column*/) const
{
    return false;
}

bool TListBoxAccessible::isRowSelected(int row) const
{
    return listBox()->selectionModel()->isRowSelected(row, QModelIndex());
}

bool TListBoxAccessible::selectRow(int row)
{
    const QModelIndex index = listBox()->model()->index(row, 0);
    if (!index.isValid()) {
        return false;
    }
    listBox()->selectionModel()->setCurrentIndex(index,
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

bool TListBoxAccessible::selectColumn(int /*column*/)
{
    return false;
}

bool TListBoxAccessible::unselectRow(int row)
{
    if (!isRowSelected(row)) {
        return false;
    }
    listBox()->selectionModel()->select(listBox()->model()->index(row, 0),
                                        QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

bool TListBoxAccessible::unselectColumn(int /*column*/)
{
    return false;
}

void TListBoxAccessible::modelChange(QAccessibleTableModelChangeEvent* /*event*/)
{
    // The model's own signals keep the items up to date, whether or not
    // the toolkit's accessibility is active.
}

}  // namespace ui
