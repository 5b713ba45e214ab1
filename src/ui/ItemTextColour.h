#pragma once

#include <QColor>
#include <QStyleOptionViewItem>
#include <QWidget>

namespace ui {

// The colour the widget's style writes an item's text in, for an item drawn
// with this option: the palette's, or a style sheet's where an ::item rule
// sets one. No style tells it, so the style is asked to draw the item with
// a text of one letter on a device that only notes the pen the text is
// written with. The palette's text colour for the item's state where the
// style writes no text.
QColor ItemTextColour(const QStyleOptionViewItem& option, const QWidget& widget);

}  // namespace ui
