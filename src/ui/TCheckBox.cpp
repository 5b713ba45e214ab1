#include "ui/TCheckBox.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>

namespace ui {

namespace {

// What the style inks of a part of a check box, the box or the caption,
// drawn in place: some styles keep room around what they draw there.
QRect inked(const QCheckBox& checkBox, QStyleOptionButton part, const QRect& place, bool caption)
{
    QImage image(place.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    part.rect = QRect(QPoint(0, 0), place.size());
    {
        QPainter painter(&image);
        painter.setFont(checkBox.font());
        painter.setLayoutDirection(part.direction);
        if (caption) {
            checkBox.style()->drawControl(QStyle::CE_CheckBoxLabel, &part, &painter, &checkBox);
        } else {
            checkBox.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &part, &painter, &checkBox);
        }
    }
    int left = image.width();
    int right = -1;
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < left) {
        return place;
    }
    return QRect(QPoint(left, top), QPoint(right, bottom)).translated(place.topLeft());
}

}  // namespace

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
    const int uncovered = uncoveredWidth();
    if (uncovered >= width()) {
        QCheckBox::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    const QStyle* style = this->style();
    // Places from the leading edge, whichever the direction: mirroring twice
    // gives the place back.
    const auto leading = [&option](const QRect& place) {
        return QStyle::visualRect(option.direction, option.rect, place);
    };
    const QRect boxPlace = style->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    const QRect captionPlace = style->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    QRect indicator = leading(boxPlace);
    QRect caption = leading(captionPlace);
    const QRect boxInk = leading(inked(*this, option, boxPlace, false));
    const QRect captionInk = leading(inked(*this, option, captionPlace, true));
    const QRect styleFrame = leading(style->subElementRect(QStyle::SE_CheckBoxFocusRect, &option, this));
    // What is drawn ends clearance before the control above: a focus frame
    // next to its border would read as part of it. The style's frame where
    // it ends in time, else one around the caption alone, framePadding from
    // its ink and clear of it above and below as far as the check box has
    // room.
    constexpr int clearance = 2;
    constexpr int framePadding = 2;
    constexpr int leastSpacing = 2;
    const int room = uncovered - clearance;
    const bool ownFrame = styleFrame.right() >= room;
    QRect frame = styleFrame;
    if (ownFrame) {
        frame.setCoords(captionInk.left() - framePadding,
                        std::max(0, std::min(styleFrame.top(), captionInk.top() - framePadding)),
                        captionInk.right() + framePadding,
                        std::min(height() - 1, std::max(styleFrame.bottom(), captionInk.bottom() + framePadding)));
    }
    // Where the caption or its frame would still end too late, they move
    // towards the box: into the space between the box and them, down to
    // leastSpacing, then by the box moving into what room the style leaves
    // before it (where no frame stands there), then by the box drawn smaller,
    // down to half its size.
    const bool frameAroundBox = frame.left() <= boxInk.left();
    const int missing = std::max(0, std::max(captionInk.right(), frame.right()) + 1 - room);
    const int nextToBox = frameAroundBox ? captionInk.left() : frame.left();
    const int fromSpacing = std::clamp(nextToBox - boxInk.right() - 1 - leastSpacing, 0, missing);
    const int fromMargin = frameAroundBox ? 0 : std::clamp(boxInk.left() - indicator.left(), 0, missing - fromSpacing);
    const int fromBox = std::min(missing - fromSpacing - fromMargin, indicator.width() / 2);
    const int shift = fromSpacing + fromMargin + fromBox;
    if (!ownFrame && shift == 0) {
        QCheckBox::paintEvent(event);
        return;
    }
    // As the toolkit's own styles draw a check box, from its parts: the box
    // smaller on the middle line the style centres the caption on, and the
    // caption and its focus frame moved towards it.
    indicator.translate(-fromMargin, 0);
    if (fromBox > 0) {
        indicator.setSize(indicator.size() - QSize(fromBox, fromBox));
        indicator.moveTop((2 * caption.top() + caption.height() - indicator.height()) / 2);
    }
    caption.setLeft(caption.left() - shift);
    frame.setRight(frame.right() - shift);
    if (!frameAroundBox) {
        frame.setLeft(frame.left() - shift);
    }
    QStylePainter painter(this);
    QStyleOptionButton part = option;
    part.rect = leading(indicator);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, part);
    part.rect = leading(caption);
    painter.drawControl(QStyle::CE_CheckBoxLabel, part);
    if ((option.state & QStyle::State_HasFocus) != 0) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = leading(frame);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

}  // namespace ui
