#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// How long an unexpected modal window may stay up before it fails the test:
// a window that a driver waits for is taken within ten milliseconds.
constexpr qint64 unexpectedForMs = 1000;
constexpr qint64 waitForMs = 5000;

// One wait of a driver for one window.
struct Waiting {
    std::function<bool(QWidget*)> wanted;
    std::function<void(QWidget*)> act;
    QElapsedTimer started;
    bool over = false;
    std::shared_ptr<bool> missed;  // the driver's record
};

// What the watch leaves alone: windows that a wait not yet over would take,
// and windows that a driver is acting on now.
struct Expected {
    std::vector<std::shared_ptr<Waiting>> waits;
    std::vector<QPointer<QWidget>> acting;
};

Expected& Expectations()
{
    static Expected expected;
    return expected;
}

bool IsExpected(QWidget* window)
{
    Expected& expected = Expectations();
    std::erase_if(expected.waits, [](const std::shared_ptr<Waiting>& waiting) { return waiting->over; });
    return std::any_of(expected.acting.begin(), expected.acting.end(),
                       [&](const QPointer<QWidget>& acting) { return acting == window; }) ||
           std::any_of(expected.waits.begin(), expected.waits.end(),
                       [&](const std::shared_ptr<Waiting>& waiting) { return waiting->wanted(window); });
}

// While it lives, a driver is acting on the window.
class Acting {
public:
    explicit Acting(QWidget* window) : window_(window) { Expectations().acting.emplace_back(window); }
    Acting(const Acting&) = delete;
    Acting& operator=(const Acting&) = delete;
    ~Acting()
    {
        auto& acting = Expectations().acting;
        const auto mine = std::find(acting.begin(), acting.end(), window_);
        if (mine != acting.end()) {
            acting.erase(mine);
        }
    }

private:
    QPointer<QWidget> window_;
};

QWidget* ModalWindowUp()
{
    QWidget* window = QApplication::activeModalWidget();
    return window != nullptr && window->isVisible() ? window : nullptr;
}

void Dismiss(QWidget* window)
{
    const QPointer<QWidget> guarded(window);
    QTest::keyClick(window, Qt::Key_Escape);
    if (guarded != nullptr && guarded->isVisible()) {
        if (auto* dialog = qobject_cast<QDialog*>(guarded.data())) {
            dialog->reject();
        } else {
            guarded->close();
        }
    }
}

// Looks every ten milliseconds for a modal window that nothing expects. Once
// one has been found, or in a test that has failed already, such a window is
// failed and dismissed at once: a fault that brings up one brings up many.
class Watch {
public:
    void Look()
    {
        QWidget* window = ModalWindowUp();
        if (window == nullptr || IsExpected(window)) {
            seen_ = nullptr;
            return;
        }
        if (seen_ != window) {
            seen_ = window;
            since_.start();
        }
        if (since_.elapsed() < unexpectedForMs && !found_ && !QTest::currentTestFailed()) {
            return;
        }
        seen_ = nullptr;
        found_ = true;
        QTest::qFail(qPrintable("an unexpected modal window: " + Described(window)), __FILE__, __LINE__);
        Dismiss(window);
    }

private:
    QPointer<QWidget> seen_;
    QElapsedTimer since_;
    bool found_ = false;
};

void StartWatching()
{
    auto* timer = new QTimer(QCoreApplication::instance());
    auto watch = std::make_shared<Watch>();
    QObject::connect(timer, &QTimer::timeout, [watch] { watch->Look(); });
    timer->start(10);
}

void Poll(std::shared_ptr<Waiting> waiting)
{
    QTimer::singleShot(10, [waiting = std::move(waiting)]() mutable {
        if (waiting->over) {
            return;
        }
        if (QWidget* window = ModalWindowUp(); window != nullptr && waiting->wanted(window)) {
            waiting->over = true;
            const Acting acting(window);
            waiting->act(window);
        } else if (waiting->started.elapsed() > waitForMs) {
            waiting->over = true;
            *waiting->missed = true;
        } else {
            Poll(std::move(waiting));
        }
    });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartWatching)

struct ModalDriver::State {
    std::vector<std::shared_ptr<Waiting>> waits;
    std::shared_ptr<bool> missed = std::make_shared<bool>(false);
};

ModalDriver::ModalDriver() : state_(std::make_unique<State>()) {}

ModalDriver::~ModalDriver()
{
    for (const std::shared_ptr<Waiting>& waiting : state_->waits) {
        waiting->over = true;
    }
}

bool ModalDriver::Missed() const
{
    return *state_->missed;
}

void ModalDriver::Wait(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> act)
{
    auto waiting = std::make_shared<Waiting>();
    waiting->wanted = std::move(wanted);
    waiting->act = std::move(act);
    waiting->started.start();
    waiting->missed = state_->missed;
    state_->waits.push_back(waiting);
    Expectations().waits.push_back(waiting);
    Poll(std::move(waiting));
}

QString Described(const QWidget* window)
{
    QString described = QString::fromLatin1(window->metaObject()->className()) + QStringLiteral(" titled \"") +
                        window->windowTitle() + QLatin1Char('"');
    if (const auto* box = qobject_cast<const QMessageBox*>(window)) {
        described += QStringLiteral(" saying \"") + box->text() + QLatin1Char('"');
    }
    return described;
}
