#include "ui/TForm.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QVariant>

#include <cstdlib>

namespace ui {

namespace {

constexpr const char* alignProperty = "Align";
constexpr const char* fontHeightProperty = "FontHeight";

void ApplyFontHeight(QWidget& widget)
{
    const QVariant height = widget.property(fontHeightProperty);
    if (!height.isValid()) {
        return;
    }
    QFont font = widget.font();
    font.setPixelSize(std::abs(height.toInt()));
    widget.setFont(font);
}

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

void TForm::SetOnActivate(std::function<void()> handler)
{
    onActivate_ = std::move(handler);
}

void TForm::Loaded()
{
    const QVariant left = property("Left");
    const QVariant top = property("Top");
    if (left.isValid() && top.isValid()) {
        move(left.toInt(), top.toInt());
    }
    // The form first, so that children without a font of their own inherit it.
    ApplyFontHeight(*this);
    for (QWidget* child : findChildren<QWidget*>()) {
        ApplyFontHeight(*child);
    }
    AlignChildren();
}

bool TForm::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        if (onActivate_) {
            onActivate_();
        }
        FocusFirstControl();
    }
    return handled;
}

void TForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    AlignChildren();
}

void TForm::AlignChildren()
{
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->property(alignProperty).toString() == QLatin1String("alBottom")) {
            child->setGeometry(0, height() - child->height(), width(), child->height());
        }
    }
}

void TForm::FocusFirstControl()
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
