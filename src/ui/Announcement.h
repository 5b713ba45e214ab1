#pragma once

#include <QString>

class QWidget;

namespace ui {

// Has screen readers speak a message about source, wherever the keyboard
// focus is in its window. Nothing is done while no assistive technology
// listens, and a message that finds no memory is dropped: it is called from
// the toolkit's signals, which nothing may unwind.
void announce(QWidget& source, const QString& message) noexcept;

}  // namespace ui
