#pragma once

#include <QAbstractItemDelegate>
#include <QColor>
#include <QStyle>

#include <map>

namespace ui {

class CodeLineLayout;

// What a row of a CodeListModel looks like: the style draws the item as it
// draws a stock list's, and the row's line, laid out to the row's width
// (CodeLineLayout), stands where the style puts an item's text, in the colour
// the style writes item text in. Every row is one line of the font high. A
// row too narrow for its line has the line's tooltip (CodeLineToolTip). It
// draws in the style of the view that its options name, as Qt's views all
// fill in QStyleOptionViewItem::widget.
class CodeLineDelegate final : public QAbstractItemDelegate {
    Q_OBJECT

public:
    explicit CodeLineDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // One line of the font high whichever line the row holds, and as wide as
    // the view makes it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Called by the view as it begins to paint its rows: the style is asked
    // for the colour of item text once for each state of item a paint meets,
    // since what a style sheet gives may change from one paint to the next.
    void beginPaint();

private:
    CodeLineLayout layOut(const QStyleOptionViewItem& item, const QModelIndex& index) const;

    // The colour of item text, by the item's state, for the paint going on.
    mutable std::map<QStyle::State::Int, QColor> inks_;
};

}  // namespace ui
