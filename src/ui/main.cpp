#include "ui/HashTest.h"
#include "ui/StartupMessages.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    ui::StartupMessages startup;
    QApplication application(argc, argv);
    startup.Release();
    // Ties the window to its desktop entry and icon where the desktop asks
    // the program (Wayland) rather than the window's class.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.tavrenne.Tavrenne"));
    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
