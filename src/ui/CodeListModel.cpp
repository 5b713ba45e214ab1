#include "ui/CodeListModel.h"

#include "hashcodes/LineSearch.h"
#include "ui/AccessibleLine.h"
#include "ui/TextBytes.h"

#include <QScopeGuard>

#include <algorithm>
#include <limits>
#include <new>

namespace ui {

namespace {

// A line of more bytes than this has the characters of its text counted as
// it is added, so that what a screen reader is given of it never reads all
// of it; a shorter one is counted when asked for, which costs little.
constexpr std::size_t countedLineBytes = 4096;

}  // namespace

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
        return accessibleLine(line(index.row()), textCharactersOf(index.row()));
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
    // Counted before the line goes in, with the room to keep the count, so
    // that a refusal changes nothing.
    const bool counted = line.size() > countedLineBytes;
    const qsizetype characters = counted ? textCharacters(line) : 0;
    if (counted && countedLines_.size() == countedLines_.capacity()) {
        try {
            countedLines_.reserve(2 * countedLines_.size() + 1);
        } catch (const std::bad_alloc&) {
            throw hashcodes::UnableToInsertALine();
        }
    }
    // The line goes in first, so that a refusal leaves the views untold of
    // anything. Until beginInsertRows has told them where it goes, they read
    // the rows of the list without it, as the model's contract asks.
    const std::size_t index = lines_.AddCodeLine(line);
    // The counted lines from its place on move down by one.
    const std::size_t below = firstCountedFrom(index);
    for (std::size_t moved = below; moved < countedLines_.size(); ++moved) {
        ++countedLines_[moved].index;
    }
    if (counted) {
        countedLines_.insert(countedLines_.begin() + static_cast<std::ptrdiff_t>(below),
                             CountedLine{index, characters});
    }
    const auto row = static_cast<int>(index);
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
    countedLines_ = {};
    endResetModel();
}

void CodeListModel::SaveCodeLines(const std::filesystem::path& path) const
{
    lines_.SaveCodeLines(path);
}

std::size_t CodeListModel::indexOf(int row) const
{
    const bool pastInserted = rowBeingInserted_ >= 0 && row >= rowBeingInserted_;
    return static_cast<std::size_t>(row) + (pastInserted ? 1 : 0);
}

std::string_view CodeListModel::line(int row) const
{
    return lines_.Line(indexOf(row));
}

std::size_t CodeListModel::firstCountedFrom(std::size_t index) const
{
    const auto first =
        std::lower_bound(countedLines_.begin(), countedLines_.end(), index,
                         [](const CountedLine& counted, std::size_t from) { return counted.index < from; });
    return static_cast<std::size_t>(first - countedLines_.begin());
}

qsizetype CodeListModel::textCharactersOf(int row) const
{
    const std::size_t index = indexOf(row);
    const std::size_t counted = firstCountedFrom(index);
    if (counted < countedLines_.size() && countedLines_[counted].index == index) {
        return countedLines_[counted].characters;
    }
    return textCharacters(lines_.Line(index));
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
