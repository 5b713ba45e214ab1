#include "ui/TListBox.h"

namespace ui {

TListBox::TListBox(QWidget* parent) : QListView(parent), items_(new CodeListModel(this))
{
    setModel(items_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row has the font's height, so a long list is laid out without
    // measuring each line.
    setUniformItemSizes(true);
}

}  // namespace ui
