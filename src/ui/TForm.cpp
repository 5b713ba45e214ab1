#include "ui/TForm.h"

#include <QEvent>
#include <QLayout>
#include <QStyle>

namespace ui {

TForm::TForm(QWidget* parent) : QWidget(parent) {}

bool TForm::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (!hasBeenActive_) {
            hasBeenActive_ = true;
            emit activated();
            focusFirstControl();
        }
        break;
    case QEvent::Resize:
    case QEvent::LayoutDirectionChange:
        placeControls();
        break;
    default:
        break;
    }
    return handled;
}

void TForm::keepStoredPlaces()
{
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isWindow() && (layout() == nullptr || layout()->indexOf(control) < 0)) {
            storedPlaces_.emplace_back(control, control->geometry());
        }
    }
    placeControls();
}

void TForm::placeControls()
{
    for (const auto& [control, place] : storedPlaces_) {
        if (control != nullptr) {
            control->setGeometry(QStyle::visualRect(layoutDirection(), rect(), place));
        }
    }
}

void TForm::focusFirstControl()
{
    // As from the keyboard, so that an edit box selects its text.
    for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled() && widget->isVisibleTo(this)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}  // namespace ui
