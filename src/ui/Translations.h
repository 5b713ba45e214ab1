#pragma once

#include <QCoreApplication>

namespace ui {

// Puts the application in the user's language: Qt's own texts from Qt's
// "qtbase" catalogue in Qt's translations folder (where Debian's
// qt6-translations-l10n puts it), and the program's own from the catalogue
// built into it. Each is looked for in the languages of the user's locale in
// turn; a language neither has stays English. Qt's catalogue also gives the
// layout direction (right to left for Hebrew or Arabic), which the window
// follows. Called before any window is made, so that every text is made
// translated.
void installTranslations(QCoreApplication& application);

}  // namespace ui
