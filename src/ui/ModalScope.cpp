#include "ui/ModalScope.h"

#include "ui/TForm.h"

#include <QApplication>

namespace ui {

namespace {

// The window that owns a dialog: the active one, or, between one modal
// dialog closing and the window system reactivating the form under it, the
// program's form.
QWidget* OwningWindow()
{
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<TForm*>(window) != nullptr && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

}  // namespace

ModalScope::ModalScope() : window_(OwningWindow()), focus_(window_ != nullptr ? window_->focusWidget() : nullptr) {}

ModalScope::~ModalScope()
{
    if (window_ != nullptr && window_->isVisible()) {
        window_->activateWindow();
    }
    if (focus_ != nullptr && focus_->isVisible()) {
        focus_->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace ui
