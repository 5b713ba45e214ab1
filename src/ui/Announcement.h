#pragma once

#include <QString>
#include <QWidget>

namespace ui {

// Has screen readers speak a message about source, wherever the keyboard
// focus is in its window, as a sighted user sees a change in source
// without looking for it.
// Nothing is done while no assistive technology listens, and a message
// that finds no memory for itself is dropped: it is called from the
// toolkit's signals, which nothing may unwind.
void Announce(QWidget& source, const QString& message) noexcept;

}  // namespace ui
