#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <utility>
#include <vector>

namespace ui {

// The base of the program's forms: a window to assistive technology, which
// stays the active window while one of its menus is open, as it does on the
// screen. It emits activated() once, when it first becomes the active
// window, and then gives the focus to its first control in tab order. Its
// controls keep their stored places in the form's layout direction: from the
// left edge left to right, and mirrored, from the right edge, right to left,
// as a desktop in Hebrew or Arabic lays a window out.
class TForm : public QWidget {
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);

signals:
    void activated();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Takes the places the controls stand at, left to right, as their stored
    // ones; called once, when they are placed. The form's layout, if it has
    // one, places its own.
    void keepStoredPlaces();

private:
    void focusFirstControl();
    void placeControls();

    bool hasBeenActive_ = false;
    // The keyboard went from the form's window to one of its menus.
    bool focusInMenu_ = false;
    std::vector<std::pair<QPointer<QWidget>, QRect>> storedPlaces_;
};

}  // namespace ui
