#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QPalette>
#include <QSize>
#include <QString>

#include <string_view>

namespace ui {

// The tooltip of a row too narrow for its line, as rich text: the line laid
// out as the row is, its marks set off in the tooltip's colours, a run of
// one mark or of spaces as the mark and its count ("TAB×600", "SP×8000"),
// on one line where it fits in a room of that size (the part of the screen
// the tooltip may take) in the tooltip's font, else broken between
// characters where a line is full. A line taller than the room shows its
// start, an ellipsis and its end, as does one of more than 1 KiB at each
// end besides such runs; the code always ends it. Its size is measured as the text is
// laid out on device (the widget it is shown for, whose screen's resolution
// the tooltip's has), the fonts the machine falls back on included.
QString codeLineToolTip(std::string_view line, const QPalette& colours, const QFont& font, const QSize& room,
                        QPaintDevice& device);

}  // namespace ui
