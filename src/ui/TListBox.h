#pragma once

#include "ui/CodeListModel.h"

#include <QListView>

namespace ui {

// The sorted list box: a list view over the code list it owns, one line
// selectable at a time.
class TListBox : public QListView {
    Q_OBJECT

public:
    explicit TListBox(QWidget* parent = nullptr);

    CodeListModel& Items() noexcept { return *items_; }
    const CodeListModel& Items() const noexcept { return *items_; }

private:
    CodeListModel* items_;
};

}  // namespace ui
