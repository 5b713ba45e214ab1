#include "ui/CodeLineDelegate.h"

#include "ui/CodeLineLayout.h"
#include "ui/CodeLineToolTip.h"
#include "ui/CodeListModel.h"
#include "ui/ItemTextColour.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include <string_view>

namespace ui {

namespace {

// The bytes of a row's line: the delegate draws the rows of a CodeListModel,
// and reads no more of a line than its row shows.
std::string_view lineOf(const QModelIndex& index)
{
    const auto* lines = qobject_cast<const CodeListModel*>(index.model());
    return lines != nullptr ? lines->line(index.row()) : std::string_view();
}

// The row's item as the style is given it to draw: one with a text, as a
// stock list's is, for the style's layout of the item; a blank one, as the
// row draws the text itself.
QStyleOptionViewItem styledItem(const QStyleOptionViewItem& option)
{
    QStyleOptionViewItem item = option;
    item.features |= QStyleOptionViewItem::HasDisplay;
    item.text = QStringLiteral(" ");
    return item;
}

// Where the style puts the item's text, less the margin it keeps there.
QRect textArea(const QStyleOptionViewItem& item)
{
    const QStyle* style = item.widget->style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
    return style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget).adjusted(margin, 0, -margin, 0);
}

}  // namespace

CodeLineDelegate::CodeLineDelegate(QObject* parent) : QAbstractItemDelegate(parent) {}

CodeLineLayout CodeLineDelegate::layOut(const QStyleOptionViewItem& item, const QModelIndex& index) const
{
    return {lineOf(index), item.font, textArea(item).width()};
}

void CodeLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The style draws the item, its text aside, as it draws a stock list's;
    // the row draws the text where the style puts an item's.
    const QStyleOptionViewItem item = styledItem(option);
    item.widget->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    // The text's colour depends on the item's state alone.
    const auto [ink, added] = inks_.try_emplace(item.state.toInt());
    if (added) {
        ink->second = itemTextColour(item, *item.widget);
    }
    layOut(item, index).draw(*painter, textArea(item), ink->second);
}

QSize CodeLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const
{
    return {option.rect.width(), option.fontMetrics.height()};
}

bool CodeLineDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip) {
        return QAbstractItemDelegate::helpEvent(event, view, option, index);
    }
    // Only a row that does not show its whole line has one.
    if (index.isValid() && layOut(styledItem(option), index).elided()) {
        const QScreen* screen = QGuiApplication::screenAt(event->globalPos());
        const QSize room = (screen != nullptr ? screen : view->screen())->availableGeometry().size();
        QToolTip::showText(
            event->globalPos(),
            codeLineToolTip(lineOf(index), QToolTip::palette(), QToolTip::font(), room, *view->viewport()),
            view->viewport(), option.rect);
    } else {
        QToolTip::hideText();
    }
    return true;
}

void CodeLineDelegate::beginPaint()
{
    inks_.clear();
}

}  // namespace ui
