#pragma once

#include "ui/CodeLineLayout.h"

#include <QAbstractItemDelegate>
#include <QColor>
#include <QStyle>

#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace ui {

// What a row of a CodeListModel looks like: the style draws the item as it
// draws a stock list's, and the row's line, laid out to the row's width
// (CodeLineLayout), stands where the style puts an item's text, in the colour
// the style writes item text in, aligned in it as the style aligns an item's
// text (to the right in a window laid out right to left). Every row is as
// high as the style makes a stock list's item of a code line, and at least
// a line of the font. A row too narrow for its line has the line's tooltip
// (CodeLineToolTip). It draws in the style of the view that its options
// name, as Qt's views all fill in QStyleOptionViewItem::widget. The rows it
// laid out last are kept, by what their layout depends on (the bytes of the
// line that a row reads, the font and the width), so that a row shown again
// unchanged is drawn without being laid out again, whichever row it is now.
class CodeLineDelegate final : public QAbstractItemDelegate {
    Q_OBJECT

public:
    explicit CodeLineDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The same whichever line the row holds, and as wide as the view makes it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Called by the view as it begins to paint its rows: the style is asked
    // for the colour of item text once for each state of item a paint meets,
    // since what a style sheet gives may change from one paint to the next.
    void beginPaint();

private:
    // The row's layout, made now or kept from before.
    const CodeLineLayout& layOut(const QStyleOptionViewItem& item, const QModelIndex& index) const;

    // The colour of item text, by the item's state, for the paint going on.
    mutable std::map<QStyle::State::Int, QColor> inks_;
    // The rows laid out last, the latest first, and where each is by its key.
    mutable std::list<std::pair<std::string, CodeLineLayout>> laidOut_;
    mutable std::unordered_map<std::string_view, decltype(laidOut_)::iterator> laidOutByKey_;
};

}  // namespace ui
