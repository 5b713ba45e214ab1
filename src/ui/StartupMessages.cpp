/*
 * Swaps in a message handler that queues what the toolkit writes, then either replays the queue or
 * ends the process. The constructor installs Hold, which stores each message until Release
 * restores the former handler and replays them in order. A fatal message in between makes Hold
 * print one line about the display, or the whole queue, and exit. The state is global because a
 * message handler is a plain function, and the mutex guards it.
 */
#include "ui/StartupMessages.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace ui {

namespace {

// Owns copies of the context's strings, since the pointers a handler receives need not outlive its
// call.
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
bool SaysNoDisplay(const HeldMessage& message)
{
    return message.text.contains(QLatin1String("could not connect to display"), Qt::CaseInsensitive) ||
           message.text.contains(QLatin1String("Failed to create wl_display"));
}

std::string Described(const char* name)
{
    // Unset and empty read differently: DISPLAY is not set, or DISPLAY is "".
    const char* value = std::getenv(name);
    return std::string(name) + (value == nullptr ? " is not set" : " is \"" + std::string(value) + '"');
}

void PassOn(const HeldMessage& message)
{
    const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                     message.category.c_str());
    toolkitHandler(message.type, context, message.text);
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!holding) {
        // A thread can still be entering Hold while Release runs; its message goes straight on,
        // with the lock dropped before the handler is called.
        lock.unlock();
        toolkitHandler(type, context, text);
        return;
    }
    // A std::string can't be built from a null pointer, so missing context strings are stored as
    // empty ones. The fatal message is queued as well, so the search and the replay below include
    // it.
    held.push_back({type, context.file != nullptr ? context.file : "", context.line,
                    context.function != nullptr ? context.function : "",
                    context.category != nullptr ? context.category : "", text});
    if (type != QtFatalMsg) {
        return;
    }
    // The toolkit started no platform and would abort now, in the middle of
    // making the application object: nothing of the program's is there to be
    // ended in order.
    if (std::any_of(held.begin(), held.end(), SaysNoDisplay)) {
        std::string line = "tavrenne: there is no display to open the window on (";
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        // Named only when it has a value; the two display variables are always listed.
        if (platform != nullptr && *platform != '\0') {
            line += Described("QT_QPA_PLATFORM") + ", ";
        }
        line += Described("DISPLAY") + ", " + Described("WAYLAND_DISPLAY") + ")\n";
        std::fputs(line.c_str(), stderr);
    } else {
        std::for_each(held.begin(), held.end(), PassOn);
    }
    // _Exit runs no destructors and need not flush streams, so the output is flushed first. The
    // lock is held until then, which keeps other threads from changing the queue.
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

StartupMessages::StartupMessages()
{
    // Hold takes the same lock, so a message arriving during the installation waits until
    // toolkitHandler is set.
    const std::lock_guard<std::mutex> lock(mutex);
    holding = true;
    toolkitHandler = qInstallMessageHandler(Hold);
}

StartupMessages::~StartupMessages()
{
    Release();
}

void StartupMessages::Release()
{
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // Makes a second call harmless, such as the destructor's after an explicit Release.
        if (!holding) {
            return;
        }
        holding = false;
        qInstallMessageHandler(toolkitHandler);
        // Takes the queue out under the lock, so that the replay can run without it.
        messages.swap(held);
    }
    std::for_each(messages.begin(), messages.end(), PassOn);
}

}  // namespace ui
