#pragma once

#include <QColor>
#include <QStyleOptionViewItem>
#include <QWidget>

namespace ui {

// The colour the widget's style writes an item's text in, for an item drawn
// with this option: the palette's, or a style sheet's ::item rule's. No
// style tells it, so the style draws the item with a text of one letter on a
// device that only notes the pen the text is written with.
QColor itemTextColour(const QStyleOptionViewItem& option, const QWidget& widget);

}  // namespace ui
