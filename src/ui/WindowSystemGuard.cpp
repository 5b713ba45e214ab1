/*
 * Puts a message handler in front of the toolkit's while the application object is made. The
 * constructor composes the no-display line from the arguments and the environment, then installs
 * Handle, which finds its guard through a static pointer because a Qt message handler is a plain
 * function. Handle keeps platform messages, ends the program on a fatal one and forwards the rest.
 * Release puts the earlier handler back and replays what was kept; the mutex covers the list and
 * the released flag.
 */
#include "ui/WindowSystemGuard.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace ui {

namespace {

// The guard whose handler is installed (one at a time), and the handler
// it stands in front of.
std::atomic<WindowSystemGuard*> active{nullptr};
std::atomic<QtMessageHandler> previousHandler{nullptr};

// The toolkit's own reading: "--name" is "-name", and an option given
// twice counts as given last.
bool IsOption(const char* arg, std::string_view name)
{
    if (arg[0] == '-' && arg[1] == '-') {
        ++arg;
    }
    return std::string_view(arg) == name;
}

const char* Variable(const char* name, bool emptyIsUnset)
{
    const char* value = std::getenv(name);
    return value != nullptr && emptyIsUnset && *value == '\0' ? nullptr : value;
}

std::string Quoted(std::string_view value)
{
    std::string quoted = "\"";
    for (const char ch : value) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            quoted += '\\';
            quoted += ch;
        } else if (byte < 0x20 || byte == 0x7f) {
            // The byte is split into two hex digits: a newline, 0x0a, is written as \x0a. Bytes
            // from 0x80 up pass unchanged, so UTF-8 text stays whole.
            constexpr char digits[] = "0123456789abcdef";
            quoted += "\\x";
            quoted += digits[byte >> 4];
            quoted += digits[byte & 0xf];
        } else {
            quoted += ch;
        }
    }
    return quoted + '"';
}

std::string Described(const char* name, const char* value)
{
    return std::string(name) + (value == nullptr ? " is not set" : " is " + Quoted(value));
}

bool IsPlatformMessage(const QMessageLogContext& context)
{
    // A prefix match: qt.qpa itself and qt.qpa.xcb both count.
    return context.category != nullptr && std::strncmp(context.category, "qt.qpa", 6) == 0;
}

}  // namespace

WindowSystemRequest RequestFrom(int argc, const char* const* argv)
{
    WindowSystemRequest request;
    // An option needs a value after it, so the last argument is not tried as one. Taking the value
    // with ++i keeps it from being read as an option itself: "-platform xcb -platform wayland"
    // leaves wayland.
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == nullptr) {
            continue;
        }
        if (IsOption(argv[i], "-platform")) {
            request.platformOption = argv[++i];
        } else if (IsOption(argv[i], "-display")) {
            request.displayOption = argv[++i];
        }
    }
    // An empty QT_QPA_PLATFORM is no choice to the toolkit; an empty
    // DISPLAY is a display name, if not one that works.
    request.platformVariable = Variable("QT_QPA_PLATFORM", true);
    request.displayVariable = Variable("DISPLAY", false);
    request.waylandDisplayVariable = Variable("WAYLAND_DISPLAY", false);
    return request;
}

// With nothing given, the brackets hold "DISPLAY is not set, WAYLAND_DISPLAY is not set"; the
// platform is named only when one was chosen.
std::string NoDisplayLine(const WindowSystemRequest& request)
{
    std::string line = "tavrenne: there is no display to open the window on (";
    if (request.platformOption != nullptr) {
        line += "-platform " + Quoted(request.platformOption) + ", ";
    } else if (request.platformVariable != nullptr) {
        line += Described("QT_QPA_PLATFORM", request.platformVariable) + ", ";
    }
    if (request.displayOption != nullptr) {
        line += "-display " + Quoted(request.displayOption) + ", ";
    } else {
        line += Described("DISPLAY", request.displayVariable) + ", ";
    }
    line += Described("WAYLAND_DISPLAY", request.waylandDisplayVariable) + ")";
    return line;
}

WindowSystemGuard::WindowSystemGuard(int argc, const char* const* argv)
    : noDisplayLine_(NoDisplayLine(RequestFrom(argc, argv)) + '\n')
{
    active = this;
    previousHandler = qInstallMessageHandler(&WindowSystemGuard::Handle);
}

WindowSystemGuard::~WindowSystemGuard()
{
    Release();
}

void WindowSystemGuard::Release()
{
    std::vector<HeldMessage> held;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (released_) {
            // The destructor after an explicit Release ends here, so nothing is replayed twice.
            return;
        }
        released_ = true;
        qInstallMessageHandler(previousHandler);
        active = nullptr;
        held.swap(held_);
    }
    // Passed on in the order they came, and after the mutex is unlocked, so that the handler does
    // not run under it.
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                         message.category.c_str());
        previousHandler.load()(message.type, context, message.text);
    }
}

void WindowSystemGuard::Handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    WindowSystemGuard* const guard = active;
    if (guard == nullptr) {
        previousHandler.load()(type, context, text);
        return;
    }
    if (type == QtFatalMsg) {
        // The toolkit could start no platform and would abort now, in the
        // middle of making the application object: nothing of the
        // program's is there to be ended in order.
        std::fputs(guard->noDisplayLine_.c_str(), stderr);
        // _Exit runs no destructors or exit handlers and need not flush streams, so the flush
        // comes first.
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (IsPlatformMessage(context)) {
        const std::lock_guard<std::mutex> lock(guard->mutex_);
        // Release may have run in another thread since active was read; the message then goes
        // straight on, as nothing would empty the list again.
        if (!guard->released_) {
            // The context only points to its strings, so they are copied to last until the replay.
            guard->held_.push_back({type, context.file != nullptr ? context.file : "", context.line,
                                    context.function != nullptr ? context.function : "", context.category, text});
            return;
        }
    }
    previousHandler.load()(type, context, text);
}

}  // namespace ui
