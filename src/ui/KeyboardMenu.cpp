/*
 * Covers context menus used from the keyboard: one function turns a key press into a menu event
 * sent to the control, the other picks an open menu's starting entry.
 */
#include "ui/KeyboardMenu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QWidget>

namespace ui {

bool openMenuForKey(QWidget& control, const QKeyEvent& key)
{
    // The modifiers must match exactly, so Ctrl+Shift+F10 is not taken.
    if (key.key() != Qt::Key_F10 || key.modifiers() != Qt::ShiftModifier) {
        return false;
    }
    const QPoint where = control.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, where, control.mapToGlobal(where), key.modifiers());
    QCoreApplication::sendEvent(&control, &menu);
    return true;
}

void startOnFirstEntry(QMenu& menu)
{
    // The entries the menu's own arrow keys stop at.
    const bool disabledToo = menu.style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled, nullptr, &menu) != 0;
    // If no entry qualifies, the menu's active entry stays as it was.
    for (QAction* action : menu.actions()) {
        if (action->isVisible() && !action->isSeparator() && (action->isEnabled() || disabledToo)) {
            menu.setActiveAction(action);
            return;
        }
    }
}

}  // namespace ui
