#pragma once

// Drives the main window and its dialogs as a person would.

#include "ui/HashTest.h"

#include "ModalDriver.h"
#include "TemporaryFolder.h"

#include <QAbstractItemModelTester>
#include <QFileDialog>
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

// The lines in KeyBox's model, top to bottom: what the list holds, read
// without looking at the screen. Tests of what is painted read the pixels
// (KeyBoxTest).
QStringList ShownLines(const TForm1& form);

// Qt's checker of the model contract, watching every change of KeyBox's
// list for as long as it lives; a breach fails the running test.
std::unique_ptr<QAbstractItemModelTester> ListChecker(TForm1& form);

QString InFolder(const testing_support::TemporaryFolder& folder, const char* name);

// One key per character, as a keyboard layout would send it; unlike
// QTest::keyClicks this takes any character.
void TypeInto(QWidget* widget, const QString& text);

// Types a file name into the save dialog's own name field and confirms it
// with the dialog's Save button.
void TypeAndConfirm(QFileDialog* dialog, const QString& fileName);
// The same with the name pasted from the clipboard, which brings in
// characters that no key types (a NUL, a line break).
void PasteAndConfirm(QFileDialog* dialog, const QString& fileName);
void Cancel(QFileDialog* dialog);

// Clicks the error box's one button, OK; any other box fails the test, named.
void ClickOk(QMessageBox* box);

// Picks the entry named text (its shortcut, after a tab, aside) in the
// context menu once it is up, or closes the menu when text is empty. Reports
// whether that entry could be used.
void OnMenu(const QString& text, bool* usable);

// Gets the code of each text in turn, as typed into the edit box and
// entered.
void EnterTexts(TForm1& form, std::initializer_list<const char*> texts);

// Where a row of KeyBox is, in its viewport.
QPoint CentreOfRow(const TForm1& form, int row);

// Whether a key pressed in the window opens a menu: one up within a moment
// is closed at once, and counts.
bool KeyOpensAMenu(TForm1& form, Qt::Key key, Qt::KeyboardModifiers modifiers);

// Clicks Save and plays the dialog with act, from inside the dialog's loop.
void SaveThroughDialog(TForm1& form, ModalDriver& driver, std::function<void(QFileDialog*)> act);
