#include "ui/TCheckBox.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>

namespace ui {

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent) {}

int TCheckBox::uncoveredWidth() const
{
    int uncovered = width();
    const QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return uncovered;
    }
    // A parent's children stand in their stacking order, the lowest first.
    const QObjectList& siblings = parent->children();
    const auto self = std::find(siblings.begin(), siblings.end(), this);
    for (auto above = self == siblings.end() ? self : self + 1; above != siblings.end(); ++above) {
        const auto* control = qobject_cast<const QWidget*>(*above);
        if (control == nullptr || control->isWindow() || control->isHidden()) {
            continue;
        }
        const QRect covered = control->geometry().intersected(geometry()).translated(-pos());
        if (!covered.isEmpty()) {
            uncovered = std::min(uncovered, QStyle::visualRect(layoutDirection(), rect(), covered).left());
        }
    }
    return uncovered;
}

void TCheckBox::paintEvent(QPaintEvent* event)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QStyle* style = this->style();
    // Places from the leading edge, whichever the direction: mirroring twice
    // gives the place back.
    const auto leading = [&option](const QRect& place) {
        return QStyle::visualRect(option.direction, option.rect, place);
    };
    QRect indicator = leading(style->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this));
    QRect caption = leading(style->subElementRect(QStyle::SE_CheckBoxContents, &option, this));
    const int captionEnd = caption.left() + option.fontMetrics.horizontalAdvance(option.text);
    const int shift = std::min(captionEnd - uncoveredWidth(), indicator.width() / 2);
    if (shift <= 0) {
        QCheckBox::paintEvent(event);
        return;
    }
    // As the toolkit's own styles draw a check box, from its parts: the box
    // smaller by the shift, about the same middle line, and the caption and
    // its focus frame moved towards it.
    indicator.adjust(0, shift / 2, -shift, -(shift - shift / 2));
    caption.setLeft(caption.left() - shift);
    QStylePainter painter(this);
    QStyleOptionButton part = option;
    part.rect = leading(indicator);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, part);
    part.rect = leading(caption);
    painter.drawControl(QStyle::CE_CheckBoxLabel, part);
    if ((option.state & QStyle::State_HasFocus) != 0) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect =
            leading(leading(style->subElementRect(QStyle::SE_CheckBoxFocusRect, &option, this)).translated(-shift, 0));
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

}  // namespace ui
