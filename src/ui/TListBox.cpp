#include "ui/TListBox.h"

#include "ui/TListBoxAccessible.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace ui {

namespace {

// A line is painted up to what the widest screen could show; the rest of a
// very long line would only cost time to lay out, unseen.
constexpr int paintedCharacters = 4096;

}  // namespace

TListBox::TListBox(QWidget* parent) : QAbstractItemView(parent), items_(new CodeListModel(this))
{
    TListBoxAccessible::InstallFactory();
    setModel(items_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TListBox::CopySelection() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        QApplication::clipboard()->setText(selected.front().data().toString());
    }
}

int TListBox::RowHeight() const
{
    return std::max(1, fontMetrics().height());
}

int TListBox::TopRow() const
{
    return verticalScrollBar()->value();
}

int TListBox::VisibleRows() const
{
    return std::max(1, viewport()->height() / RowHeight());
}

int TListBox::RowCount() const
{
    return model()->rowCount(rootIndex());
}

QRect TListBox::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model()) {
        return {};
    }
    // In 64 bits: far above or below the visible rows the offset outgrows int,
    // and such rows are nowhere near the viewport anyway.
    const qint64 height = RowHeight();
    const qint64 top = (static_cast<qint64>(index.row()) - TopRow()) * height;
    const qint64 clamped = std::clamp<qint64>(top, -2 * height, viewport()->height() + height);
    return {0, static_cast<int>(clamped), viewport()->width(), RowHeight()};
}

void TListBox::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid()) {
        return;
    }
    const int row = index.row();
    const int visible = VisibleRows();
    int top = TopRow();
    switch (hint) {
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - visible + 1;
        break;
    case PositionAtCenter:
        top = row - visible / 2;
        break;
    case EnsureVisible:
        if (row < top) {
            top = row;
        } else if (row >= top + visible) {
            top = row - visible + 1;
        }
        break;
    }
    verticalScrollBar()->setValue(top);
}

QModelIndex TListBox::indexAt(const QPoint& point) const
{
    if (point.y() < 0) {
        return {};
    }
    const qint64 row = static_cast<qint64>(TopRow()) + point.y() / RowHeight();
    return row < RowCount() ? model()->index(static_cast<int>(row), 0, rootIndex()) : QModelIndex();
}

QModelIndex TListBox::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers /*modifiers*/)
{
    const int count = RowCount();
    if (count == 0) {
        return {};
    }
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    int row = current;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        row = current - 1;
        break;
    case MoveDown:
    case MoveNext:
        row = current + 1;
        break;
    case MovePageUp:
        row = current - VisibleRows();
        break;
    case MovePageDown:
        row = current + VisibleRows();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        return currentIndex();
    }
    return model()->index(std::clamp(row, 0, count - 1), 0, rootIndex());
}

int TListBox::horizontalOffset() const
{
    return 0;
}

int TListBox::verticalOffset() const
{
    return TopRow() * RowHeight();
}

bool TListBox::isIndexHidden(const QModelIndex& /*index*/) const
{
    return false;
}

void TListBox::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const QModelIndex first = indexAt(rect.topLeft());
    if (!first.isValid()) {
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    QModelIndex last = indexAt(rect.bottomLeft());
    if (!last.isValid()) {
        last = model()->index(RowCount() - 1, 0, rootIndex());
    }
    selectionModel()->select(QItemSelection(first, last), command);
}

QRegion TListBox::visualRegionForSelection(const QItemSelection& selection) const
{
    // Only the rows on screen matter, however many a range spans.
    const int top = TopRow();
    const int bottom = top + VisibleRows();
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        const int from = std::max(range.top(), top);
        const int to = std::min(range.bottom(), bottom);
        if (from <= to) {
            const QRect first = visualRect(model()->index(from, 0, rootIndex()));
            region += QRect(first.left(), first.top(), first.width(), (to - from + 1) * RowHeight());
        }
    }
    return region;
}

void TListBox::updateGeometries()
{
    const int visible = VisibleRows();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setRange(0, std::max(0, RowCount() - visible));
    QAbstractItemView::updateGeometries();
}

void TListBox::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    // Once per pass of the event loop, however many lines came: each change
    // of the scroll bar's range posts an event of its own.
    scheduleDelayedItemsLayout();
}

void TListBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const int height = RowHeight();
    const int top = TopRow();
    const int firstRow = top + std::max(0, event->rect().top() / height);
    const int lastRow = std::min(RowCount() - 1, top + event->rect().bottom() / height);
    const QPalette& colours = palette();
    const QModelIndex current = currentIndex();
    for (int row = firstRow; row <= lastRow; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        const QRect area(0, (row - top) * height, viewport()->width(), height);
        const bool selected = selectionModel()->isSelected(index);
        if (selected) {
            painter.fillRect(area, colours.brush(QPalette::Highlight));
        }
        painter.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QString text = index.data().toString().left(paintedCharacters);
        painter.drawText(area.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        if (index == current && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = area;
            focus.backgroundColor = colours.color(selected ? QPalette::Highlight : QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
}

void TListBox::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        CopySelection();
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

void TListBox::contextMenuEvent(QContextMenuEvent* event)
{
    // From the mouse the event comes through the viewport and points at a
    // line; from the keyboard (the menu key) it opens on the current line.
    QModelIndex index;
    QPoint where = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        index = currentIndex();
        if (index.isValid()) {
            where = viewport()->mapToGlobal(visualRect(index).center());
        }
    } else {
        index = indexAt(event->pos());
        if (index.isValid()) {
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        }
    }
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("&Copy"), this, &TListBox::CopySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(selectionModel()->hasSelection());
    menu.exec(where);
}

bool TListBox::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        updateGeometries();
    }
    return QAbstractItemView::viewportEvent(event);
}

void TListBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometries();
    }
    QAbstractItemView::changeEvent(event);
}

}  // namespace ui
