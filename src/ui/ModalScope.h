#pragma once

#include <QPointer>
#include <QWidget>

namespace ui {

// Lasts as long as a modal dialog runs. Gives the dialog the active window as
// its owner, and afterwards gives that window and the control that had the
// focus their focus back, whether or not the window system reactivates the
// window by itself.
class ModalScope {
public:
    ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
    ~ModalScope();

    QWidget* owner() const noexcept { return window_.data(); }

private:
    // The active window, or, between one modal dialog closing and the window
    // system reactivating the form under it, the program's form.
    static QWidget* owningWindow();

    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

}  // namespace ui
