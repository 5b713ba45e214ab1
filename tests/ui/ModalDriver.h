#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Acts on the next modal window of type Dialog once it is up, from inside the
// nested event loop that the code under test runs for it. A dialog that does
// not come within five seconds is recorded as missed, and whatever modal
// window is up then is closed so that the test cannot hang. Waiting ends with
// the driver.
class ModalDriver {
public:
    ModalDriver() = default;
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;
    ~ModalDriver() { state_->alive = false; }

    template <typename Dialog>
    void OnNext(std::function<void(Dialog*)> act)
    {
        QElapsedTimer started;
        started.start();
        Poll<Dialog>(std::move(act), started, state_);
    }

    bool Missed() const { return state_->missed; }

private:
    struct State {
        bool alive = true;
        bool missed = false;
    };

    template <typename Dialog>
    static void Poll(std::function<void(Dialog*)> act, QElapsedTimer started, std::shared_ptr<State> state)
    {
        QTimer::singleShot(10, [act = std::move(act), started, state]() mutable {
            if (!state->alive) {
                return;
            }
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog != nullptr && dialog->isVisible()) {
                act(dialog);
            } else if (started.elapsed() > 5000) {
                state->missed = true;
                if (QWidget* other = QApplication::activeModalWidget()) {
                    other->close();
                }
            } else {
                Poll<Dialog>(std::move(act), started, std::move(state));
            }
        });
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};
