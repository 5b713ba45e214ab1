#pragma once

namespace ui {

// Lets the toolkit find the program's accessible interfaces: for TForm,
// TEdit and TListBox, and for the save dialog's name field. Installed once
// however often this is called; called before the first of them is made.
void installAccessibleFactory();

}  // namespace ui
