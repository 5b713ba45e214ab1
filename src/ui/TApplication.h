#pragma once

#include <QApplication>

#include <string>
#include <string_view>

namespace ui {

// The application object: the toolkit's application with the program's own
// start-up rules.
class TApplication {
public:
    TApplication(int& argc, char** argv);

    // Runs the message loop until the main window closes; the exit status.
    int Run();

    // The title of the error box, derived from the executable's file name.
    static QString Title();

    // Whether the toolkit has a display to open windows on; without one it
    // would abort instead of saying so.
    static bool HasDisplay();

private:
    QApplication application_;
};

// The title rule on its own: the file name without its folder, cut at its
// first ".", every character after the first in lower case.
std::string TitleFromExecutable(std::string_view executablePath);

}  // namespace ui
