#pragma once

#include <QWidget>

#include <functional>

namespace ui {

// The base of the program's forms: a window to assistive technology, and
// the activation event, run once when the form first becomes the active
// window, after which the focus goes to the first control in tab order.
class TForm : public QWidget {
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);

    void setOnActivate(std::function<void()> handler);

protected:
    bool event(QEvent* event) override;

private:
    void focusFirstControl();

    std::function<void()> onActivate_;
    bool activated_ = false;
};

}  // namespace ui
