// An empty Qt window of the main window's size and title: the toolkit's own
// start-up cost, shown beside the others by the start-up benchmark.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget form;
    form.setWindowTitle(QStringLiteral("Tavrenne"));
    form.setGeometry(149, 28, 229, 264);
    form.show();
    return QApplication::exec();
}
