/*
 * Finds an item's text colour by having the style paint the item onto a device that produces no
 * pixels. The painter passes its pen changes and text to the device's engine, which keeps the
 * pen's colour when the first text arrives and ignores later ones. The colour is read back once
 * painting has ended, and the option's palette answers if no text was drawn.
 */
#include "ui/ItemTextColour.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QStyle>

#include <optional>

namespace ui {

namespace {

// Draws nothing; keeps the pen that the first text was written with.
class TextPenEngine final : public QPaintEngine {
public:
    TextPenEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    std::optional<QColor> textColour() const { return textColour_; }

    bool begin(QPaintDevice* /*device*/) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        // The painter reports its state before the drawing it applies to, so pen_ is current when
        // text arrives.
        if ((state.state() & QPaintEngine::DirtyPen) != 0) {
            pen_ = state.pen();
        }
    }
    void drawTextItem(const QPointF& /*point*/, const QTextItem& /*item*/) override
    {
        if (!textColour_) {
            textColour_ = pen_.color();
        }
    }
    void drawPixmap(const QRectF& /*area*/, const QPixmap& /*pixmap*/, const QRectF& /*source*/) override {}
    void drawPolygon(const QPointF* /*points*/, int /*count*/, PolygonDrawMode /*mode*/) override {}
    void drawPath(const QPainterPath& /*path*/) override {}
    Type type() const override { return QPaintEngine::User; }

private:
    QPen pen_;
    std::optional<QColor> textColour_;
};

class TextPenDevice final : public QPaintDevice {
public:
    TextPenDevice(const QSize& size, const QWidget& widget) : size_(size), widget_(widget) {}

    std::optional<QColor> textColour() const { return engine_.textColour(); }
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return widget_.logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return widget_.logicalDpiY();
        case PdmWidthMM:
            // An inch is 25.4 mm, worked out in integers: 96 pixels at 96 dpi give 24384 / 960,
            // cut to 25.
            return size_.width() * 254 / (10 * widget_.logicalDpiX());
        case PdmHeightMM:
            return size_.height() * 254 / (10 * widget_.logicalDpiY());
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0;
        default:
            // Metrics this device has no value of its own for (the encoded
            // pixel ratio of newer Qt) as any device answers them.
            return QPaintDevice::metric(metric);
        }
    }

private:
    // Mutable because paintEngine() is const yet hands out an engine that records.
    mutable TextPenEngine engine_;
    QSize size_;
    const QWidget& widget_;
};

}  // namespace

QColor itemTextColour(const QStyleOptionViewItem& option, const QWidget& widget)
{
    QStyleOptionViewItem probe = option;
    // Without a text and HasDisplay, an empty item would have nothing written and leave no pen to
    // note.
    probe.text = QStringLiteral("x");
    probe.features |= QStyleOptionViewItem::HasDisplay;
    // Reaches from the origin to the item's far edge: left 10 and width 50 make right() 59, so 60.
    TextPenDevice device(QSize(option.rect.right() + 1, option.rect.bottom() + 1), widget);
    {
        // The block ends the painter before the device is read.
        QPainter painter(&device);
        widget.style()->drawControl(QStyle::CE_ItemViewItem, &probe, &painter, &widget);
    }
    const QPalette::ColorRole role =
        (option.state & QStyle::State_Selected) != 0 ? QPalette::HighlightedText : QPalette::Text;
    return device.textColour().value_or(option.palette.color(role));
}

}  // namespace ui
