#pragma once

#include <QCheckBox>

namespace ui {

// The check box: the style's box, with the caption after it. A control that
// lies above the end of the check box (Clear over All Caps, in the stored
// layout) hides what is drawn there. Under one, the caption and its focus
// frame end two pixels before it, the frame drawn around the caption alone
// where the style's would reach further; where the style's box and spacing
// leave too little room for that (Adwaita's box is wider than the one the
// layout was made for), the caption and the frame come nearer the box, and
// the box is drawn smaller, down to half its size. Otherwise the style draws
// the check box as it does any other.
class TCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit TCheckBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The width, from the leading edge, that no control above the check box
    // covers.
    int uncoveredWidth() const;
};

}  // namespace ui
