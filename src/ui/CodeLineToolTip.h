#pragma once

#include <QPalette>
#include <QString>

#include <string_view>

namespace ui {

// The tooltip of a row too narrow for its line: the whole line, wrapped, as
// rich text, from a bounded start and end of a huge line's bytes. As in the
// row, the text is isolated in the direction of its first strong letter and
// " = $" and the code follow it left to right; marks stand for what would
// not show, set off in the tooltip's colours.
QString CodeLineToolTip(std::string_view line, const QPalette& colours);

}  // namespace ui
