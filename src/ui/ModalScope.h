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

    QWidget* Owner() const noexcept { return window_.data(); }

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

}  // namespace ui
