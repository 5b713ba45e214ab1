#pragma once

#include "hashcodes/CodeList.h"

#include <QAbstractListModel>

#include <string>
#include <string_view>

namespace ui {

// Shows a hashcodes::CodeList to a list view. The list is the one store of
// the lines; the model holds no copy and converts a line only when asked for
// its text: the display role's is the line itself (to copy it), the
// accessible text role's what assistive technology is given of it. Rows are
// painted from the list's bytes.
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
    const hashcodes::CodeList& codeLines() const noexcept;

private:
    std::string_view lineAt(int row) const;

    hashcodes::CodeList lines_;
    // A line already in the list whose row the views have not yet been told
    // of; -1 when there is none.
    int unannounced_ = -1;
};

}  // namespace ui
