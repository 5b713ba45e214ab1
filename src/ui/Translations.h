#pragma once

#include <QCoreApplication>
#include <QString>

namespace ui {

// Puts the application in the user's language: Qt's own texts from Qt's
// "qtbase" catalogue in Qt's translations folder (where Debian's
// qt6-translations-l10n puts it), looked for in the languages of the user's
// locale in turn, and the program's own, from the catalogue built into it, in
// the language Qt's was found for. A language without a catalogue stays English, and so
// does everything where Qt's catalogues are not installed: the window never
// mixes two languages. Qt's catalogue also gives the layout direction (right
// to left for Hebrew or Arabic), which the window follows. Called before any
// window is made, so that every text is made translated.
void installTranslations(QCoreApplication& application);

// The same with Qt's catalogues looked for in qtFolder.
void installTranslations(QCoreApplication& application, const QString& qtFolder);

// A text that Qt's own widgets show too, in Qt's translation, so that the
// program reads as Qt does where it shows the same: context is the class of
// Qt's that shows it ("QLineEdit" for its context menu's "&Copy"). The
// program's own catalogue leaves such texts to Qt's.
QString qtText(const char* context, const char* sourceText);

}  // namespace ui
