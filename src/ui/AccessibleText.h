#pragma once

#include <QString>
#include <QStringView>

namespace ui {

// A text as assistive technology is given it. The accessibility bus (AT-SPI
// on D-Bus) carries strings that end at their first NUL, so each NUL stands
// as the mark KeyBox shows for it, in brackets, which a screen reader speaks
// or skips as punctuation: "ab[NUL]cd". Every other character is the text
// itself. The only others a D-Bus string refuses, lone surrogates, have no
// UTF-8 form: no line holds one, and the toolkit writes "?" for them.
QString AccessibleText(QStringView text);

}  // namespace ui
