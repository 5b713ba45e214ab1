#include "ui/accessible/TListBoxAccessible.h"

#include "ui/TListBox.h"

#include <QAbstractItemModel>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>

namespace ui {

namespace {

// Lines added at once beyond this are counted, not told one by one.
constexpr int linesToldOneByOne = 64;

// The most items held at once: a few screens of any list, far more than a
// client reads at a time. An item holds its row alone, not its line.
constexpr std::size_t heldItems = 4096;

}  // namespace

// A line of the list to assistive technology, known by its row. The list's
// interface moves the row with its line as lines are added above it, and
// keeps where the item stands among those asked for last.
class LineAccessible final : public QAccessibleInterface,
                             public QAccessibleTableCellInterface,
                             public QAccessibleActionInterface {
public:
    LineAccessible(TListBox* box, int row) : box_(box), row_(row) {}

    const TListBox* listBox() const { return box_; }
    int row() const { return row_; }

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

    bool isValid() const override { return row_ < box_->Items().rowCount(); }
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
    int rowIndex() const override { return row_; }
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
            list->unselectRow(row_);
        } else {
            list->selectRow(row_);
        }
    }
    QStringList keyBindingsForAction(const QString& /*action*/) const override { return {}; }

private:
    friend class TListBoxAccessible;

    QModelIndex modelIndex() const { return box_->Items().index(row_, 0); }

    TListBox* box_;
    int row_;
    // Where it stands among the items asked for last.
    std::list<LineAccessible*>::iterator recency_;
};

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
    for (const Item& item : byRow_) {
        QAccessible::deleteAccessibleInterface(item.id);
    }
    byRow_.clear();
    recency_.clear();
}

std::vector<TListBoxAccessible::Item>::iterator TListBoxAccessible::firstItemAtOrBelow(int row) const
{
    return std::lower_bound(byRow_.begin(), byRow_.end(), row,
                            [](const Item& item, int below) { return item.line->row() < below; });
}

void TListBoxAccessible::endOldestItems() const
{
    while (recency_.size() > heldItems) {
        const LineAccessible* oldest = recency_.front();
        const auto held = firstItemAtOrBelow(oldest->row());
        const QAccessible::Id id = held->id;
        byRow_.erase(held);
        recency_.pop_front();
        QAccessible::deleteAccessibleInterface(id);
    }
}

void TListBoxAccessible::linesAdded(int first, int last)
{
    // The lines at or below the first one added move down, and the items
    // of those held with them: before any is told of, or asked for.
    const int added = last - first + 1;
    for (auto item = firstItemAtOrBelow(first); item != byRow_.end(); ++item) {
        item->line->row_ += added;
    }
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
    for (const Item& item : byRow_) {
        QAccessibleEvent event(item.line, QAccessible::ObjectDestroyed);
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
    const auto held = firstItemAtOrBelow(index);
    if (held != byRow_.end() && held->line->row() == index) {
        recency_.splice(recency_.end(), recency_, held->line->recency_);
        return held->line;
    }
    // Room first, so that nothing is left half done: asked for from the
    // toolkit's frames, which nothing may unwind, an item that finds no
    // memory is not given.
    std::unique_ptr<LineAccessible> line;
    const auto place = held - byRow_.begin();
    try {
        line = std::make_unique<LineAccessible>(listBox(), index);
        byRow_.reserve(byRow_.size() + 1);
        recency_.push_back(line.get());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    line->recency_ = std::prev(recency_.end());
    // Registered interfaces belong to the toolkit's cache; they are deleted
    // through it as they end.
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(line.get());
    byRow_.insert(byRow_.begin() + place, Item{line.release(), id});
    LineAccessible* const given = byRow_[static_cast<std::size_t>(place)].line;
    endOldestItems();
    return given;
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
