#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace ui {

// What assistive technology sees of a form: standing alone, a window (a
// frame on AT-SPI), where a plain widget would be a mere filler.
class FormAccessible final : public QAccessibleWidget {
public:
    explicit FormAccessible(QWidget* form)
        : QAccessibleWidget(form, form->isWindow() ? QAccessible::Window : QAccessible::Client)
    {
    }
};

}  // namespace ui
