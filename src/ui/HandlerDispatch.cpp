#include "ui/HandlerDispatch.h"

#include "ui/ErrorBox.h"

#include <QKeyEvent>

#include <exception>
#include <new>

namespace ui {

namespace {

class KeyPressReporter final : public QObject {
public:
    KeyPressReporter(QLineEdit& edit, std::function<void(QChar&)> handler)
        : QObject(&edit), handler_(std::move(handler))
    {
        edit.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const QString typed = keyEvent->text();
        if (typed.size() != 1) {
            // No character (a bare modifier, an arrow) or an input method's
            // several: only single typed characters are reported.
            return false;
        }
        QChar key = typed.front();
        handler_(key);
        // A handler that sets the character to NUL swallows the key.
        return key.isNull();
    }

private:
    std::function<void(QChar&)> handler_;
};

}  // namespace

void ShowHandlerError() noexcept
{
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            ShowErrorBox("Out of memory");
        } catch (const std::exception& error) {
            ShowErrorBox(error.what());
        } catch (...) {
            ShowErrorBox("Unexpected error");
        }
    } catch (...) {
        // Showing the box itself failed (no memory left for it): the event is
        // lost, the program goes on.
    }
}

void OnKeyPress(QLineEdit& edit, std::function<void(QChar&)> handler)
{
    // Parented to the edit box, which owns it.
    new KeyPressReporter(edit, std::move(handler));
}

}  // namespace ui
