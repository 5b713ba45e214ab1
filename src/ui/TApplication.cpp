#include "ui/TApplication.h"

#include "ui/TextBytes.h"

#include <QFile>

#include <cstdlib>

namespace ui {

TApplication::TApplication(int& argc, char** argv) : application_(argc, argv)
{
    // Closing the main window ends the program, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(true);
    // Ties the window to its desktop entry and icon where the desktop asks
    // the program (Wayland) rather than the window's class.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tavrenne.Tavrenne"));
}

int TApplication::Run()
{
    return QApplication::exec();
}

QString TApplication::Title()
{
    const QByteArray path = QFile::encodeName(QCoreApplication::applicationFilePath());
    return FromBytes(TitleFromExecutable(std::string_view(path.constData(), static_cast<std::size_t>(path.size()))));
}

bool TApplication::HasDisplay()
{
    const auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

std::string TitleFromExecutable(std::string_view executablePath)
{
    const std::size_t slash = executablePath.rfind('/');
    std::string_view name = slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    std::string title(name);
    for (std::size_t i = 1; i < title.size(); ++i) {
        if (title[i] >= 'A' && title[i] <= 'Z') {
            title[i] = static_cast<char>(title[i] + ('a' - 'A'));
        }
    }
    return title;
}

}  // namespace ui
