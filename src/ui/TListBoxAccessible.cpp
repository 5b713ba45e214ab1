#include "ui/TListBoxAccessible.h"

#include "ui/TListBox.h"

#include <QAbstractItemModel>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

class LineAccessible final : public QAccessibleInterface {
public:
    LineAccessible(TListBox* box, int row) : box_(box), row_(row) {}

    bool isValid() const override { return box_ != nullptr && row_ < box_->model()->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return box_->window()->windowHandle(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(box_); }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? Index().data().toString() : QString();
    }
    void setText(QAccessible::Text /*kind*/, const QString& /*text*/) override {}

    QRect rect() const override
    {
        const QRect area = box_->visualRect(Index());
        return QRect(box_->viewport()->mapToGlobal(area.topLeft()), area.size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QModelIndex index = Index();
        state.selectable = true;
        state.focusable = true;
        state.selected = box_->selectionModel()->isSelected(index);
        state.focused = box_->hasFocus() && box_->currentIndex() == index;
        state.invisible = !box_->viewport()->rect().intersects(box_->visualRect(index));
        return state;
    }

private:
    QModelIndex Index() const { return box_->model()->index(row_, 0); }

    TListBox* box_;
    int row_;
};

QAccessibleInterface* ListBoxFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(TListBox::staticMetaObject.className()) && object->isWidgetType()) {
        return new TListBoxAccessible(static_cast<TListBox*>(object));
    }
    return nullptr;
}

}  // namespace

TListBoxAccessible::TListBoxAccessible(TListBox* box) : QAccessibleWidget(box, QAccessible::List)
{
    QAbstractItemModel* model = box->model();
    const auto forget = [this] { ForgetItems(); };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, box, forget);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, box, forget);
    QObject::connect(model, &QAbstractItemModel::modelReset, box, forget);
}

TListBoxAccessible::~TListBoxAccessible()
{
    ForgetItems();
}

void TListBoxAccessible::InstallFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(ListBoxFactory);
        return true;
    }();
    (void)installed;
}

TListBox* TListBoxAccessible::Box() const
{
    return static_cast<TListBox*>(widget());
}

void TListBoxAccessible::ForgetItems()
{
    for (const auto& [row, id] : items_) {
        QAccessible::deleteAccessibleInterface(id);
    }
    items_.clear();
}

int TListBoxAccessible::childCount() const
{
    return Box()->model()->rowCount();
}

QAccessibleInterface* TListBoxAccessible::child(int index) const
{
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    const auto known = items_.find(index);
    if (known != items_.end()) {
        return QAccessible::accessibleInterface(known->second);
    }
    // Registered interfaces belong to the toolkit's cache; ForgetItems
    // deletes them through it.
    auto* item = new LineAccessible(Box(), index);
    items_.emplace(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int TListBoxAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (const auto& [row, id] : items_) {
        if (QAccessible::accessibleInterface(id) == child) {
            return row;
        }
    }
    return -1;
}

QAccessibleInterface* TListBoxAccessible::childAt(int x, int y) const
{
    const QModelIndex index = Box()->indexAt(Box()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

}  // namespace ui
