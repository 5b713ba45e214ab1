#include "ui/TForm.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLayout>
#include <QStyle>
#include <QWindow>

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
    case QEvent::WinIdChange:
        if (QWindow* window = windowHandle()) {
            window->installEventFilter(this);
        }
        break;
    default:
        break;
    }
    return handled;
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    // The toolkit tells assistive technology of every focus change of the
    // form's window as a change of its activation, which a screen reader
    // speaks as the user coming to the window: the keyboard going to one
    // of its menus and back is none, and the window stays active meanwhile.
    // Nothing else is done with these events but for Tab into a window,
    // which a menu never gives back.
    if (watched == windowHandle() && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) {
        focusInMenu_ = true;
        return true;
    }
    if (watched == windowHandle() && event->type() == QEvent::FocusIn && focusInMenu_) {
        focusInMenu_ = false;
        return true;
    }
    return QWidget::eventFilter(watched, event);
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
