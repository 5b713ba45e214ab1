#include "ui/HashTest.h"
#include "ui/Translations.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// The program's name on the desktop: its desktop entry's, and its icon's.
constexpr QStringView desktopId = u"io.github.tavrenne.Tavrenne";

struct HeldMessage {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;
};

// The toolkit's own threads may write messages as well.
std::mutex mutex;
bool holding = false;
std::vector<HeldMessage> held;
QtMessageHandler toolkitHandler = nullptr;

// What the toolkit's platforms say when their display cannot be reached:
// X11's, and Wayland's.
bool saysNoDisplay(const HeldMessage& message)
{
    return message.text.contains(QLatin1String("could not connect to display"), Qt::CaseInsensitive) ||
           message.text.contains(QLatin1String("Failed to create wl_display"));
}

std::string described(const char* name)
{
    const char* value = std::getenv(name);
    return std::string(name) + (value == nullptr ? " is not set" : " is \"" + std::string(value) + '"');
}

void passOn(const HeldMessage& message)
{
    const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                     message.category.c_str());
    toolkitHandler(message.type, context, message.text);
}

void hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!holding) {
        lock.unlock();
        toolkitHandler(type, context, text);
        return;
    }
    held.push_back({type, context.file != nullptr ? context.file : "", context.line,
                    context.function != nullptr ? context.function : "",
                    context.category != nullptr ? context.category : "", text});
    if (type != QtFatalMsg) {
        return;
    }
    // The toolkit started no platform and would abort now, in the middle of
    // making the application object: nothing of the program's is there to be
    // ended in order.
    if (std::any_of(held.begin(), held.end(), saysNoDisplay)) {
        std::string line = "tavrenne: there is no display to open the window on (";
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (platform != nullptr && *platform != '\0') {
            line += described("QT_QPA_PLATFORM") + ", ";
        }
        line += described("DISPLAY") + ", " + described("WAYLAND_DISPLAY") + ")\n";
        std::fputs(line.c_str(), stderr);
    } else {
        std::for_each(held.begin(), held.end(), passOn);
    }
    std::fflush(stderr);
    std::_Exit(1);
}

// Lives while the application object is made, and holds the toolkit's
// messages back meanwhile. When the toolkit reaches no window system (no
// display variable, a display that is not there, no compositor), the
// program says so in one line and ends with status 1. When it fails to start
// for another reason (a platform plugin that cannot be loaded), its own
// messages say why, and the status is 1 as well, not an abort. release(),
// or the end of the scope, passes the messages held back on.
class StartupMessages {
public:
    StartupMessages();
    StartupMessages(const StartupMessages&) = delete;
    StartupMessages& operator=(const StartupMessages&) = delete;
    ~StartupMessages();

    void release();
};

StartupMessages::StartupMessages()
{
    const std::lock_guard<std::mutex> lock(mutex);
    holding = true;
    toolkitHandler = qInstallMessageHandler(hold);
}

StartupMessages::~StartupMessages()
{
    release();
}

void StartupMessages::release()
{
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!holding) {
            return;
        }
        holding = false;
        qInstallMessageHandler(toolkitHandler);
        messages.swap(held);
    }
    std::for_each(messages.begin(), messages.end(), passOn);
}

// Runs a piece of start-up work once the window has painted for the first
// time, so that it does not hold back what the user sees first: queued from
// the window's first paint event, it runs once the paint that event starts
// has gone to the window system. A window minimised before it ever painted
// (by a window manager's rule) has it run then.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> work) : work_(std::move(work))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool painted = event->type() == QEvent::Paint;
        const bool minimised =
            event->type() == QEvent::WindowStateChange && static_cast<QWidget*>(watched)->isMinimized();
        if (painted || minimised) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, work_, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> work_;
};

}  // namespace

int main(int argc, char* argv[])
{
    StartupMessages startup;
    QApplication application(argc, argv);
    startup.release();
    ui::installTranslations(application);
    // Ties the window to its desktop entry and icon where the desktop asks
    // the program (Wayland) rather than the window's class.
    QGuiApplication::setDesktopFileName(desktopId.toString());
    TForm1 Form1;
    // Where a window carries its own icon (X11): the icon theme's by the
    // desktop id, else the one built in. Finding it in the theme reads the
    // theme's index and its folders, hundreds for hicolor, so it is done once
    // the window has painted.
    const AfterFirstPaint setIcon(Form1, [] {
        QApplication::setWindowIcon(
            QIcon::fromTheme(desktopId.toString(), QIcon(QStringLiteral(":/tavrenne/%1.svg").arg(desktopId))));
    });
    Form1.show();
    return QApplication::exec();
}
