#pragma once

// The modal windows of a window test: those it expects, played by a
// ModalDriver, and those it does not. Every test program that links this
// watches them: a modal window that no driver waits for or acts on fails the
// running test within a second, named by its class, title and text, and is
// then dismissed as Escape would dismiss it. The test goes on instead of
// waiting in the window's own event loop until the suite's timeout.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

// Acts on the next modal window of type Dialog once it is up, from inside
// the nested event loop that the code under test runs for it. A dialog that
// does not come within five seconds is recorded as missed. Waiting ends with
// the driver.
class ModalDriver {
public:
    ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;
    ~ModalDriver();

    template <typename Dialog>
    void OnNext(std::function<void(Dialog*)> act)
    {
        Wait([](QWidget* window) { return qobject_cast<Dialog*>(window) != nullptr; },
             [act = std::move(act)](QWidget* window) { act(qobject_cast<Dialog*>(window)); });
    }

    bool Missed() const;

private:
    struct State;

    void Wait(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> act);

    std::unique_ptr<State> state_;
};

// A modal window as a failure names it: its class, its title, and a message
// box's text.
QString Described(const QWidget* window);
