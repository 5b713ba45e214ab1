#include "ui/TForm.h"

#include <QAccessibleWidget>
#include <QEvent>

namespace ui {

namespace {

// A form standing alone is a window to assistive technology (a frame on
// AT-SPI), where a plain widget would be a mere filler.
QAccessibleInterface* FormFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(TForm::staticMetaObject.className()) && object->isWidgetType() &&
        static_cast<QWidget*>(object)->isWindow()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

TForm::TForm(QWidget* parent) : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(FormFactory);
        return true;
    }();
    (void)installed;
}

void TForm::setOnActivate(std::function<void()> handler)
{
    onActivate_ = std::move(handler);
}

bool TForm::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        if (onActivate_) {
            onActivate_();
        }
        focusFirstControl();
    }
    return handled;
}

void TForm::focusFirstControl()
{
    // Entering a control from the keyboard: an edit box selects its text.
    for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled() && widget->isVisibleTo(this)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}  // namespace ui
