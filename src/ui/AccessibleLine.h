#pragma once

#include <QString>

#include <string_view>

namespace ui {

// A code line as a screen reader is given it: each character a row shows as
// a mark stands as that mark in brackets ("tab[TAB]here"), so that lines
// that look different sound different, and the bus, which ends a string at
// NUL, carries all of it; a run of one mark, or of spaces, stands once with
// its count ("[TAB 600 times]", "[SP 8000 times]"). A text given so in more
// than twice accessibleEnds characters is given as its start and its end,
// at most accessibleEnds characters each, an ellipsis between them, and its
// length in characters; " = $" and the code always follow. What is given
// is so bounded whatever the line.
QString accessibleLine(std::string_view line);

// The same for a line whose text's characters are counted already
// (textCharacters): it reads only the line's ends, however long it is.
QString accessibleLine(std::string_view line, qsizetype characters);

// How many characters the text of a code line holds (what comes before
// " = $" and the code): the length accessibleLine gives of a long line. It
// reads every byte of the text.
qsizetype textCharacters(std::string_view line);

// How many characters of each end of a long line a screen reader is given.
constexpr qsizetype accessibleEnds = 64;

}  // namespace ui
