// The main window written directly in Qt: the same widgets, places, captions
// and fonts as HashTest.ui, and nothing of the program's own. The start-up
// benchmark measures it beside the real program.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QWidget>

namespace {

QFont PixelFont(const char* family, int pixels)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    return font;
}

QPushButton* Button(QWidget* form, const char* caption, int x, int y)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), form);
    button->setGeometry(x, y, 75, 25);
    button->setAutoDefault(true);
    return button;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget form;
    form.setWindowTitle(QStringLiteral("Tavrenne"));
    form.setGeometry(149, 28, 229, 264);
    form.setFont(PixelFont("MS Sans Serif", 11));

    auto* edit = new QLineEdit(QStringLiteral("Edit1"), &form);
    edit->setGeometry(8, 8, 217, 24);
    edit->setFont(PixelFont("Courier New", 13));
    edit->setMaxLength(2147483647);
    Button(&form, "Get Code", 8, 40);
    auto* allCaps = new QCheckBox(QStringLiteral("All Caps"), &form);
    allCaps->setGeometry(88, 40, 97, 17);
    Button(&form, "Clear", 152, 40);
    auto* list = new QListView(&form);
    list->setGeometry(0, 104, 229, 160);
    list->setFont(PixelFont("Courier New", 13));
    Button(&form, "Save", 8, 72);

    form.show();
    return QApplication::exec();
}
