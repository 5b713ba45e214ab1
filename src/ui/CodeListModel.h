#pragma once

#include "hashcodes/CodeList.h"

#include <QAbstractListModel>

#include <string>
#include <string_view>

namespace ui {

// Shows a hashcodes::CodeList to a list view. The list is the one store of
// the lines; the model holds no copy and converts a line only when a row is
// painted.
class CodeListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit CodeListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The start of the line at row as text: at most `bytes` of its bytes,
    // whole characters only. What a row can show of a line of any length,
    // converted without touching the rest.
    QString LineStart(int row, std::size_t bytes) const;

    // Throws hashcodes::Error("Unable to insert a line") when the list has
    // no room for it; nothing changes then.
    void AddCodeLine(const std::string& line);
    void ClearCodeLines();
    const hashcodes::CodeList& CodeLines() const noexcept;

private:
    std::string_view LineAt(int row) const;

    hashcodes::CodeList lines_;
    // A line already in the list whose row the views have not yet been told
    // of; -1 when there is none.
    int unannounced_ = -1;
};

}  // namespace ui
