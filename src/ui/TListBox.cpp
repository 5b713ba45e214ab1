#include "ui/TListBox.h"

#include "ui/Announcement.h"
#include "ui/CodeLineDelegate.h"
#include "ui/KeyboardMenu.h"
#include "ui/TextBytes.h"
#include "ui/Translations.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <limits>
#include <new>
#include <optional>

namespace ui {

namespace {

// A pixel offset given to the toolkit, which adds positions on screen to it
// in int: far enough for any offset that matters, with room to spare.
constexpr qint64 farthestOffset = std::numeric_limits<int>::max() / 4;

bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

}  // namespace

TListBox::TListBox(QWidget* parent)
    : QAbstractItemView(parent), items_(new CodeListModel(this)), rowDelegate_(new CodeLineDelegate(this))
{
    setModel(items_);
    setItemDelegate(rowDelegate_);
    connect(items_, &QAbstractItemModel::modelReset, this, &TListBox::announceEmptied);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TListBox::copySelection() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        QApplication::clipboard()->setText(selected.front().data().toString());
    }
}

int TListBox::rowHeight() const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return std::max(1, itemDelegate()->sizeHint(option, {}).height());
}

int TListBox::topRow() const
{
    return verticalScrollBar()->value();
}

int TListBox::visibleRows() const
{
    return std::max(1, viewport()->height() / rowHeight());
}

int TListBox::lineCount() const
{
    return model()->rowCount(rootIndex());
}

qint64 TListBox::rowTop(qint64 row) const
{
    return (row - topRow()) * rowHeight();
}

QRect TListBox::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model()) {
        return {};
    }
    // Rows far above or below the visible ones are put just outside the
    // viewport, where they are as invisible as anywhere further.
    const qint64 height = rowHeight();
    const qint64 top = std::clamp<qint64>(rowTop(index.row()), -2 * height, viewport()->height() + height);
    return {0, static_cast<int>(top), viewport()->width(), rowHeight()};
}

void TListBox::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid()) {
        return;
    }
    // Lines added since the last pass of the event loop count too.
    executeDelayedItemsLayout();
    const qint64 row = index.row();
    const qint64 visible = visibleRows();
    qint64 top = topRow();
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
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(static_cast<int>(std::clamp<qint64>(top, bar->minimum(), bar->maximum())));
}

QModelIndex TListBox::indexAt(const QPoint& point) const
{
    if (point.y() < 0) {
        return {};
    }
    const qint64 row = static_cast<qint64>(topRow()) + point.y() / rowHeight();
    return row < lineCount() ? model()->index(static_cast<int>(row), 0, rootIndex()) : QModelIndex();
}

void TListBox::keyboardSearch(const QString& search)
{
    const qint64 count = lineCount();
    if (count == 0) {
        return;
    }
    // What adds up and where the search starts are the toolkit's rules: a
    // key after a pause starts a new text, searched from the line after the
    // cursor's, and so is the same key typed over and over.
    const QModelIndex current = currentIndex();
    const bool paused = !sinceTyped_.isValid() || sinceTyped_.restart() > QApplication::keyboardInputInterval();
    if (!sinceTyped_.isValid()) {
        sinceTyped_.start();
    }
    bool fromNext = false;
    if (search.isEmpty() || paused) {
        typed_ = search;
        fromNext = current.isValid();
    } else {
        typed_ += search;
    }
    if (typed_.size() > 1 && typed_.count(typed_.back()) == typed_.size()) {
        fromNext = true;
    }
    qint64 from = current.isValid() ? current.row() : 0;
    if (fromNext) {
        from = from + 1 < count ? from + 1 : 0;
    }
    if (const std::optional<int> found = items_->nextRowStartingWith(toBytes(typed_), static_cast<int>(from))) {
        setCurrentIndex(model()->index(*found, 0, rootIndex()));
    }
}

QModelIndex TListBox::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers /*modifiers*/)
{
    const qint64 count = lineCount();
    if (count == 0) {
        return {};
    }
    const qint64 current = currentIndex().isValid() ? currentIndex().row() : -1;
    qint64 row = current;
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
        row = current - visibleRows();
        break;
    case MovePageDown:
        row = current + visibleRows();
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
    return model()->index(static_cast<int>(std::clamp<qint64>(row, 0, count - 1)), 0, rootIndex());
}

int TListBox::horizontalOffset() const
{
    return 0;
}

int TListBox::verticalOffset() const
{
    return static_cast<int>(std::min(static_cast<qint64>(topRow()) * rowHeight(), farthestOffset));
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
        last = model()->index(lineCount() - 1, 0, rootIndex());
    }
    selectionModel()->select(QItemSelection(first, last), command);
}

QRegion TListBox::visualRegionForSelection(const QItemSelection& selection) const
{
    // Only the rows on screen matter, however many a range spans.
    const qint64 top = topRow();
    const qint64 bottom = top + visibleRows();
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        const qint64 from = std::max<qint64>(range.top(), top);
        const qint64 to = std::min<qint64>(range.bottom(), bottom);
        if (from <= to) {
            region += QRect(0, static_cast<int>(rowTop(from)), viewport()->width(),
                            static_cast<int>((to - from + 1) * rowHeight()));
        }
    }
    return region;
}

void TListBox::updateGeometries()
{
    const int visible = visibleRows();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setRange(0, std::max(0, lineCount() - visible));
    QAbstractItemView::updateGeometries();
}

void TListBox::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    // Once per pass of the event loop, however many lines came: each change
    // of the scroll bar's range posts an event of its own.
    scheduleDelayedItemsLayout();
    // The line Get Code adds is spoken wherever the focus is, as a sighted
    // user sees it without looking for it; it is made into text only when
    // someone listens.
    if (start == end && QAccessible::isActive()) {
        try {
            announce(*this, model()->index(start, 0, rootIndex()).data(Qt::AccessibleTextRole).toString());
        } catch (const std::bad_alloc&) {
            // No memory left for the line's text: it is listed, not announced.
        }
    }
}

void TListBox::announceEmptied()
{
    if (items_->rowCount() == 0) {
        //: Spoken when the list is emptied; %1 is the list's name, "Hash codes".
        announce(*this, tr("%1 empty").arg(accessibleName()));
    }
}

void TListBox::notifyFocusedLine(const QModelIndex& index)
{
    if (QAccessible::isActive() && index.isValid() && hasFocus() && !enteringFocus_) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(index.row());
        QAccessible::updateAccessibility(&event);
    }
}

void TListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The line the cursor moved to is what a screen reader reads next.
    notifyFocusedLine(current);
    QAbstractItemView::currentChanged(current, previous);
}

void TListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (QAccessible::isActive()) {
        // One line at a time is selected: each range is that one line.
        const auto notify = [this](const QItemSelection& lines, QAccessible::Event type) {
            if (!lines.isEmpty()) {
                QAccessibleEvent event(this, type);
                event.setChild(lines.front().top());
                QAccessible::updateAccessibility(&event);
            }
        };
        notify(deselected, QAccessible::SelectionRemove);
        notify(selected, QAccessible::SelectionAdd);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

QStyleOptionViewItem TListBox::rowOption(qint64 row) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Styles that ask which view an item is in select a list's whole row
    // (the toolkit's own list view); KeyBox is one, if not by class.
    option.showDecorationSelected = true;
    const QModelIndex index = model()->index(static_cast<int>(row), 0, rootIndex());
    option.rect = QRect(0, static_cast<int>(rowTop(row)), viewport()->width(), rowHeight());
    option.index = index;
    option.state.setFlag(QStyle::State_Selected, selectionModel()->isSelected(index));
    option.state.setFlag(QStyle::State_HasFocus, index == currentIndex() && hasFocus());
    option.state.setFlag(QStyle::State_MouseOver, index == hovered_);
    return option;
}

void TListBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const int height = rowHeight();
    const qint64 top = topRow();
    const qint64 firstRow = top + std::max(0, event->rect().top() / height);
    const qint64 lastRow = std::min<qint64>(lineCount() - 1, top + event->rect().bottom() / height);
    rowDelegate_->beginPaint();
    QAbstractItemDelegate* delegate = itemDelegate();
    for (qint64 row = firstRow; row <= lastRow; ++row) {
        const QStyleOptionViewItem option = rowOption(row);
        delegate->paint(&painter, option, option.index);
    }
}

void TListBox::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        copySelection();
        event->accept();
        return;
    }
    if (openMenuForKey(*this, *event)) {
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
    // A navigation key selects and shows the line it lands on, the one the
    // cursor was on already too (Home on the top line, any key on the only
    // one): the toolkit does both only when the cursor moves.
    const QModelIndex current = currentIndex();
    if (isNavigationKey(event->key()) && current.isValid()) {
        if (!selectionModel()->isSelected(current)) {
            selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        scrollTo(current);
    }
}

void TListBox::focusInEvent(QFocusEvent* event)
{
    // The toolkit gives the list itself as the focus once this returns; the
    // line with the cursor is given after it, so that it is what is spoken.
    enteringFocus_ = true;
    QAbstractItemView::focusInEvent(event);
    enteringFocus_ = false;
    // Entered from the keyboard or by assistive technology, the list selects
    // the line its cursor is on (the top one, the first time) when none is,
    // so that the line framed and read is the one Ctrl+C and the menu copy.
    // Back from its menu or from another window it keeps the selection the
    // user left; a click selects a line of its own.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
        currentIndex().isValid() && !selectionModel()->hasSelection()) {
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    const auto notifyCurrentLine = [this] { notifyFocusedLine(currentIndex()); };
    QMetaObject::invokeMethod(this, notifyCurrentLine, Qt::QueuedConnection);
}

void TListBox::contextMenuEvent(QContextMenuEvent* event)
{
    // From the mouse the event comes through the viewport and points at a
    // line; from the keyboard (the Menu key, Shift+F10) it opens on the
    // current line.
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
    // In the words of the edit box's own menu.
    QAction* copy = menu.addAction(qtText("QLineEdit", "&Copy"), this, &TListBox::copySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(selectionModel()->hasSelection());
    // Opened from the keyboard, the menu starts on its first entry, which a
    // screen reader then reads.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        menu.setActiveAction(copy);
    }
    menu.exec(where);
}

bool TListBox::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        updateGeometries();
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        // Where the style shows the row under the pointer (it asks for hover
        // events when it does).
        hover(indexAt(static_cast<QHoverEvent*>(event)->position().toPoint()));
        break;
    case QEvent::HoverLeave:
        hover({});
        break;
    case QEvent::ToolTip: {
        // A row's tooltip is its delegate's; away from the rows there is none.
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (!index.isValid() || !itemDelegate()->helpEvent(help, this, rowOption(index.row()), index)) {
            QToolTip::hideText();
        }
        return true;
    }
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

void TListBox::hover(const QModelIndex& index)
{
    if (index == hovered_) {
        return;
    }
    viewport()->update(visualRect(hovered_));
    viewport()->update(visualRect(index));
    hovered_ = index;
}

void TListBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometries();
    }
    QAbstractItemView::changeEvent(event);
}

}  // namespace ui
