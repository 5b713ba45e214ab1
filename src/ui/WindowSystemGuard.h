#pragma once

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <string>
#include <vector>

namespace ui {

// What decides where the toolkit opens its windows; null where not given.
// The options win over the variables, as in the toolkit itself.
struct WindowSystemRequest {
    const char* platformOption = nullptr;          // -platform NAME
    const char* displayOption = nullptr;           // -display NAME
    const char* platformVariable = nullptr;        // QT_QPA_PLATFORM
    const char* displayVariable = nullptr;         // DISPLAY
    const char* waylandDisplayVariable = nullptr;  // WAYLAND_DISPLAY
};

// The request from the command line (the last of each option, as the
// toolkit reads it) and the environment.
WindowSystemRequest RequestFrom(int argc, const char* const* argv);

// The one line the program writes when it finds no window system: that
// there is no display, and what was asked for, so that a missing or stale
// variable shows. Every value is quoted, with control characters escaped.
std::string NoDisplayLine(const WindowSystemRequest& request);

// Held while the application object is made. When the toolkit can reach no
// window system it writes several lines and aborts; instead the program
// writes NoDisplayLine and ends with status 1. Until then the toolkit's
// messages about its platform (qt.qpa.*) are held back, since they belong
// to that failure; should it start after all (on a later platform of a
// list), Release passes them on, as does the destructor.
class WindowSystemGuard {
public:
    WindowSystemGuard(int argc, const char* const* argv);
    WindowSystemGuard(const WindowSystemGuard&) = delete;
    WindowSystemGuard& operator=(const WindowSystemGuard&) = delete;
    ~WindowSystemGuard();

    // The application object is made: the toolkit's own message handling
    // again, after the messages held back.
    void Release();

private:
    struct HeldMessage {
        QtMsgType type;
        std::string file;
        int line;
        std::string function;
        std::string category;
        QString text;
    };

    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    std::string noDisplayLine_;
    bool released_ = false;
    std::mutex mutex_;
    std::vector<HeldMessage> held_;
};

}  // namespace ui
