#include "ui/CodeListModel.h"

#include "ui/TextBytes.h"

#include <limits>

namespace ui {

CodeListModel::CodeListModel(QObject* parent) : QAbstractListModel(parent) {}

int CodeListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(lines_.Count());
}

QVariant CodeListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    return FromBytes(lines_.Line(static_cast<std::size_t>(index.row())));
}

void CodeListModel::AddCodeLine(std::string line)
{
    // Rows are numbered with int in the view.
    if (lines_.Count() >= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw hashcodes::UnableToInsertALine();
    }
    // Everything that can fail is done before the views are told: the line
    // goes in without failing, and the views' bookkeeping has the reserve.
    hashcodes::CodeList::Insertion insertion = [&] {
        const AllocationReserve::Unguarded reported;
        hashcodes::CodeList::Insertion prepared = lines_.PrepareInsertion(std::move(line));
        hashcodes::RefusingLineWhenOutOfRoom(AllocationReserve::Replenish);
        return prepared;
    }();
    const auto row = static_cast<int>(insertion.Index());
    const AllocationReserve::Guard views;
    beginInsertRows({}, row, row);
    lines_.Insert(std::move(insertion));
    endInsertRows();
}

void CodeListModel::ClearCodeLines() noexcept
{
    const AllocationReserve::Guard views;
    beginResetModel();
    lines_.ClearCodeLines();
    endResetModel();
}

const hashcodes::CodeList& CodeListModel::CodeLines() const noexcept
{
    return lines_;
}

}  // namespace ui
