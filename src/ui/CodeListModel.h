#pragma once

#include "hashcodes/CodeList.h"

#include <QAbstractListModel>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The code list as a list model: the list is the one store of the lines, and
// a line is turned into text only when its row is asked for. The display
// role's text is the line itself, for copying; the accessible text role's
// is what a screen reader is given of it, which reads only the ends of a
// long line: its length is counted once, as it is added.
class CodeListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit CodeListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Throws hashcodes::Error("Unable to insert a line") when the list has
    // no room for it; nothing changes then.
    void AddCodeLine(const std::string& line);
    void ClearCodeLines();
    void SaveCodeLines(const std::filesystem::path& path) const;

    // The bytes of a row's line.
    std::string_view line(int row) const;
    // Type-ahead's search: the first row from `from` on, going round to the
    // top, whose line starts with the bytes, ASCII case ignored.
    std::optional<int> nextRowStartingWith(std::string_view start, int from) const;

private:
    // A line longer than a few KiB, with the characters of its text.
    struct CountedLine {
        std::size_t index;
        qsizetype characters;
    };

    // The list's index of a row's line.
    std::size_t indexOf(int row) const;
    qsizetype textCharactersOf(int row) const;
    // The place in countedLines_ of the first line counted at that index or
    // after it.
    std::size_t firstCountedFrom(std::size_t index) const;

    hashcodes::CodeList lines_;
    // The lines counted as they were added, by their index in the list, in
    // order.
    std::vector<CountedLine> countedLines_;
    // While the views are being told of a new line: its row, which they do
    // not count yet; -1 at all other times.
    int rowBeingInserted_ = -1;
};

}  // namespace ui
