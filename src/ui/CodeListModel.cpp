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
        throw hashcodes::Error("Unable to insert a line");
    }
    const auto row = static_cast<int>(lines_.AddCodeLine(std::move(line)));
    // The place is known only once the list has taken the line. Announcing it
    // right after is safe: no view reads the model between the two calls, and
    // the rows and persistent indexes are moved at endInsertRows.
    beginInsertRows({}, row, row);
    endInsertRows();
}

void CodeListModel::ClearCodeLines() noexcept
{
    beginResetModel();
    lines_.ClearCodeLines();
    endResetModel();
}

const hashcodes::CodeList& CodeListModel::CodeLines() const noexcept
{
    return lines_;
}

}  // namespace ui
