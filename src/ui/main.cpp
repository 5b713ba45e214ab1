#include "ui/HashTest.h"
#include "ui/StartupMessages.h"

#include <QApplication>
#include <QIcon>

namespace {

// The program's name on the desktop: its desktop entry's, and its icon's.
constexpr QStringView desktopId = u"io.github.tavrenne.Tavrenne";

}  // namespace

int main(int argc, char* argv[])
{
    ui::StartupMessages startup;
    QApplication application(argc, argv);
    startup.Release();
    // Ties the window to its desktop entry and icon where the desktop asks
    // the program (Wayland) rather than the window's class.
    QGuiApplication::setDesktopFileName(desktopId.toString());
    TForm1 Form1;
    Form1.show();
    // Where a window carries its own icon (X11): the icon theme's by the
    // desktop id, else the one built in. Finding it in the theme reads the
    // theme's index and folders, some 25 ms for hicolor's hundreds, so it is
    // done once the loop runs, after the window is shown.
    QMetaObject::invokeMethod(
        &application,
        [] {
            QApplication::setWindowIcon(
                QIcon::fromTheme(desktopId.toString(), QIcon(QStringLiteral(":/tavrenne/%1.svg").arg(desktopId))));
        },
        Qt::QueuedConnection);
    return QApplication::exec();
}
