/*
 * Remembers a window and its focused control on construction and reactivates both on destruction,
 * skipping either one if it was deleted or hidden meanwhile.
 */
#include "ui/ModalScope.h"

#include "ui/TForm.h"

#include <QApplication>

namespace ui {

// focus_ is read from window_, so window_ must stay declared before it.
ModalScope::ModalScope() : window_(owningWindow()), focus_(window_ != nullptr ? window_->focusWidget() : nullptr) {}

ModalScope::~ModalScope()
{
    if (window_ != nullptr && window_->isVisible()) {
        window_->activateWindow();
    }
    if (focus_ != nullptr && focus_->isVisible()) {
        focus_->setFocus(Qt::OtherFocusReason);
    }
}

QWidget* ModalScope::owningWindow()
{
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    // The first visible form listed is taken; with none, owner() is null.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<TForm*>(window) != nullptr && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

}  // namespace ui
