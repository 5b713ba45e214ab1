#pragma once

#include <QWidget>

#include <functional>

namespace ui {

// The base of the program's forms. Adds what the stored layout asks of a
// form beyond Qt's own widgets: a place on the screen, font heights in
// pixels, children aligned to the bottom edge, and the activation event.
class TForm : public QWidget {
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);

    // The handler run once, when the form first becomes the active window.
    void SetOnActivate(std::function<void()> handler);

protected:
    // Applies the stored settings that a .ui file holds as dynamic properties:
    //   "Left", "Top" (int) on the form: its place on the screen;
    //   "FontHeight" (int) on the form or a child: a negative value is the
    //     character height in pixels;
    //   "Align" = "alBottom" on a child: it spans the client width, keeps its
    //     height and follows the bottom edge.
    // Called once the layout has been set up.
    void Loaded();

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AlignChildren();
    void FocusFirstControl();

    std::function<void()> onActivate_;
    bool activated_ = false;
};

}  // namespace ui
