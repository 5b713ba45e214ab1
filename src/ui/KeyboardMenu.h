#pragma once

class QKeyEvent;
class QMenu;
class QWidget;

namespace ui {

// A control's context menu from the keyboard. The window system turns the
// Menu key into the menu's event itself; Shift+F10, the desktop's other key
// for it, the control turns into the same event with this: for that key it
// sends the control the event from the keyboard at the place the control
// gives for its text cursor or current item, as the toolkit does for the
// Menu key, and tells that it did.
bool openMenuForKey(QWidget& control, const QKeyEvent& key);

// Starts a menu opened from the keyboard on the first entry that the
// keyboard reaches, as the desktop's menus do: a screen reader reads it, and
// Enter takes it.
void startOnFirstEntry(QMenu& menu);

}  // namespace ui
