#pragma once

#include <QCheckBox>

namespace ui {

// The check box: the style's box, with the caption after it. A control that
// lies above the end of the check box (Clear over All Caps, in the stored
// layout) hides what is drawn there. Where the style's box and spacing would
// put the end of the caption under it (Adwaita's box is wider than the one the
// layout was made for), the box is drawn smaller by as much, down to half its
// size, and the caption starts as much earlier; otherwise the style draws the
// check box as it does any other.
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
