#include "ui/TApplication.h"

#include "ui/TextBytes.h"

#include <QFile>

namespace ui {

namespace {

// The program's name on the desktop: its desktop entry's, and its icon's.
constexpr QStringView desktopId = u"io.github.tavrenne.Tavrenne";

}  // namespace

TApplication::TApplication(int& argc, char** argv) : startup_(argc, argv), application_(argc, argv)
{
    startup_.Release();
    // Closing the main window ends the program, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(true);
    // Ties the window to its desktop entry and icon where the desktop asks
    // the program (Wayland) rather than the window's class.
    QGuiApplication::setDesktopFileName(desktopId.toString());
}

QIcon TApplication::ProgramIcon()
{
    return QIcon::fromTheme(desktopId.toString(), QIcon(QStringLiteral(":/tavrenne/%1.svg").arg(desktopId)));
}

int TApplication::Run()
{
    // Where a window carries its own icon (X11). Finding it in the icon
    // theme reads the theme's index and folders, some 25 ms for hicolor's
    // hundreds: done once the loop runs, so that the window is shown first.
    QMetaObject::invokeMethod(
        &application_, [] { QApplication::setWindowIcon(ProgramIcon()); }, Qt::QueuedConnection);
    return QApplication::exec();
}

QString TApplication::Title()
{
    const QByteArray path = QFile::encodeName(QCoreApplication::applicationFilePath());
    return FromBytes(TitleFromExecutable(std::string_view(path.constData(), static_cast<std::size_t>(path.size()))));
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
