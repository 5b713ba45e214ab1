#pragma once

#include "ui/WindowSystemGuard.h"

#include <QApplication>
#include <QIcon>

#include <string>
#include <string_view>

namespace ui {

// The application object: the toolkit's application with the program's own
// start-up rules.
class TApplication {
public:
    // Without a window system to open the window on, says so in one line
    // and ends the program with status 1 (WindowSystemGuard).
    TApplication(int& argc, char** argv);

    // Runs the message loop until the main window closes; the exit status.
    int Run();

    // The title of the error box, derived from the executable's file name.
    static QString Title();

    // The icon theme's icon by the program's desktop id; the shipped one
    // where the theme has none.
    static QIcon ProgramIcon();

private:
    // Made before the application object, released once it stands.
    WindowSystemGuard startup_;
    QApplication application_;
};

// The title rule on its own: the file name without its folder, cut at its
// first ".", every character after the first in lower case.
std::string TitleFromExecutable(std::string_view executablePath);

}  // namespace ui
