#pragma once

#include "hashcodes/CodeList.h"
#include "ui/AllocationReserve.h"

#include <QAbstractListModel>

#include <concepts>
#include <string>

namespace ui {

// Shows a hashcodes::CodeList to a list view. The list is the one store of
// the lines; the model holds no copy and converts a line only when asked for
// its text (to copy it, or for assistive technology). Rows are painted from
// the list's bytes.
class CodeListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit CodeListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Throws hashcodes::Error("Unable to insert a line") when the list or the
    // view has no room for it; nothing changes then.
    void AddCodeLine(std::string line);

    // Adds the line that make returns. Running out of memory while the line
    // is made is the list having no room for it: the same error, and nothing
    // changes.
    template <std::invocable MakeLine>
    void AddCodeLine(MakeLine make)
    {
        std::string line;
        {
            const AllocationReserve::Unguarded reported;
            line = hashcodes::RefusingLineWhenOutOfRoom(make);
        }
        AddCodeLine(std::move(line));
    }
    void ClearCodeLines() noexcept;
    const hashcodes::CodeList& CodeLines() const noexcept;

private:
    hashcodes::CodeList lines_;
};

}  // namespace ui
