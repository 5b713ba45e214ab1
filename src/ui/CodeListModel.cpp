#include "ui/CodeListModel.h"

#include "hashcodes/LineSearch.h"
#include "ui/AccessibleLine.h"
#include "ui/TextBytes.h"

#include <QScopeGuard>

#include <limits>

namespace ui {

CodeListModel::CodeListModel(QObject* parent) : QAbstractListModel(parent) {}

int CodeListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) {
        return 0;
    }
    return static_cast<int>(lines_.Count()) - (rowBeingInserted_ >= 0 ? 1 : 0);
}

QVariant CodeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return fromBytes(line(index.row()));
    case Qt::AccessibleTextRole:
        return accessibleLine(line(index.row()));
    default:
        return {};
    }
}

void CodeListModel::AddCodeLine(const std::string& line)
{
    // Rows are numbered with int in the view.
    if (lines_.Count() >= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw hashcodes::UnableToInsertALine();
    }
    // The line goes in first, so that a refusal leaves the views untold of
    // anything. Until beginInsertRows has told them where it goes, they read
    // the rows of the list without it, as the model's contract asks.
    const auto row = static_cast<int>(lines_.AddCodeLine(line));
    rowBeingInserted_ = row;
    {
        const auto inserted = qScopeGuard([this] { rowBeingInserted_ = -1; });
        beginInsertRows({}, row, row);
    }
    endInsertRows();
}

void CodeListModel::ClearCodeLines()
{
    beginResetModel();
    lines_.ClearCodeLines();
    endResetModel();
}

void CodeListModel::SaveCodeLines(const std::filesystem::path& path) const
{
    lines_.SaveCodeLines(path);
}

std::string_view CodeListModel::line(int row) const
{
    const bool pastInserted = rowBeingInserted_ >= 0 && row >= rowBeingInserted_;
    return lines_.Line(static_cast<std::size_t>(row) + (pastInserted ? 1 : 0));
}

int CodeListModel::firstRowOf(std::string_view line) const
{
    const auto place = static_cast<int>(hashcodes::FirstPlaceOf(lines_, line));
    return rowBeingInserted_ >= 0 && place > rowBeingInserted_ ? place - 1 : place;
}

std::optional<int> CodeListModel::nextRowStartingWith(std::string_view start, int from) const
{
    const std::optional<std::size_t> found =
        hashcodes::NextLineStartingWith(lines_, start, static_cast<std::size_t>(from));
    if (!found) {
        return std::nullopt;
    }
    return static_cast<int>(*found);
}

}  // namespace ui
