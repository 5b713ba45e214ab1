#include "ui/CodeLineDelegate.h"

#include "ui/CodeLineLayout.h"
#include "ui/CodeLineToolTip.h"
#include "ui/CodeListModel.h"
#include "ui/ItemTextColour.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>

namespace ui {

namespace {

// How many rows' layouts are kept: more than the tallest screen shows.
constexpr std::size_t keptLayouts = 512;

// How far below the pointer a tooltip starts, and how far above it one
// that has no room below ends, at most: the pointer's height, which the
// toolkit leaves free.
constexpr int pointerHeight = 32;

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

const CodeLineLayout& CodeLineDelegate::layOut(const QStyleOptionViewItem& item, const QModelIndex& index) const
{
    const std::string_view line = lineOf(index);
    const int width = textArea(item).width();
    const std::string font = item.font.key().toStdString();
    std::string key = std::to_string(width) + ' ' + std::to_string(font.size()) + ' ' + font;
    key += CodeLineLayout::heldBytes(line);
    if (const auto kept = laidOutByKey_.find(key); kept != laidOutByKey_.end()) {
        laidOut_.splice(laidOut_.begin(), laidOut_, kept->second);
        return kept->second->second;
    }
    if (laidOut_.size() >= keptLayouts) {
        laidOutByKey_.erase(laidOut_.back().first);
        laidOut_.pop_back();
    }
    laidOut_.emplace_front(std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                           std::forward_as_tuple(line, item.font, width));
    laidOutByKey_.emplace(laidOut_.front().first, laidOut_.begin());
    return laidOut_.front().second;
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
    const auto alignment = QStyle::visualAlignment(item.direction, item.displayAlignment) & Qt::AlignHorizontal_Mask;
    layOut(item, index).draw(*painter, textArea(item), ink->second, alignment);
}

QSize CodeLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const
{
    // What the style makes of a stock list's item of a code line, its
    // margins included: every line ends in " = $" and eight digits.
    QStyleOptionViewItem item = option;
    item.features |= QStyleOptionViewItem::HasDisplay;
    item.text = QStringLiteral(" = $00000000");
    const QStyle* style = item.widget != nullptr ? item.widget->style() : QApplication::style();
    const QSize styled = style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), item.widget);
    return {option.rect.width(), std::max(styled.height(), option.fontMetrics.height())};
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
        const QRect area = (screen != nullptr ? screen : view->screen())->availableGeometry();
        // The tooltip shows below the pointer, or above it where there is
        // no room below: as tall at most as the taller of the two, it covers
        // the pointer's row no more than any tooltip.
        const int pointer = event->globalPos().y();
        const int below = area.bottom() - pointer - pointerHeight;
        const int above = pointer - area.top() - pointerHeight;
        const QSize room(area.width(), std::max({below, above, 0}));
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
