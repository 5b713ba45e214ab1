#include "ui/Announcement.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <new>
#include <utility>

namespace ui {

namespace {

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)

void send(QWidget& source, const QString& message)
{
    QAccessibleAnnouncementEvent event(&source, message);
    QAccessible::updateAccessibility(&event);
}

#else

// Qt before 6.8 has no announcements. What a screen reader speaks wherever
// the focus is, is a notification that shows itself. Each message has a
// notification of its own, so that no client holds an old text for it; its
// parent is source, which does not list it among its children.
class NotificationAccessible final : public QAccessibleInterface {
public:
    NotificationAccessible(QWidget& source, QString message) : source_(&source), message_(std::move(message)) {}

    bool isValid() const override { return source_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return source_->window()->windowHandle(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(source_); }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override { return kind == QAccessible::Name ? message_ : QString(); }
    void setText(QAccessible::Text /*kind*/, const QString& /*text*/) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

private:
    QPointer<QWidget> source_;
    QString message_;
};

void send(QWidget& source, const QString& message)
{
    // Registered interfaces belong to the toolkit's cache. The last one is
    // kept until the next, as a client may still be reading it.
    static QAccessible::Id last = 0;
    auto* notification = new NotificationAccessible(source, message);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(notification);
    if (last != 0) {
        QAccessible::deleteAccessibleInterface(last);
    }
    last = id;
    QAccessibleEvent event(notification, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}

#endif

}  // namespace

void announce(QWidget& source, const QString& message) noexcept
{
    if (!QAccessible::isActive()) {
        return;
    }
    // Told by the control with the keyboard focus, where the user acts: a
    // screen reader may drop an event that follows one of its kind at once
    // (Enter held down, Clear pressed twice) unless the focused object
    // sends it.
    QWidget* focus = QApplication::focusWidget();
    QWidget& teller = focus != nullptr && focus->window() == source.window() ? *focus : source;
    try {
        send(teller, message);
    } catch (const std::bad_alloc&) {
        // Not announced; the change itself stands and is seen.
    }
}

}  // namespace ui
