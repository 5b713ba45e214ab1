#include "ui/HashTest.h"

#include "hashcodes/ElfHash.h"
#include "ui/HandlerDispatch.h"
#include "ui/TextBytes.h"

#include <QVBoxLayout>

#include <new>

namespace {

void SetPixelHeight(QWidget& widget, int pixels)
{
    QFont font = widget.font();
    font.setPixelSize(pixels);
    widget.setFont(font);
}

// Get Code's own work on the text (its bytes, its capitals, its code line):
// running out of memory there is the list having no room for the line, and
// nothing has changed yet. What the toolkit allocates is the toolkit's to
// handle.
template <typename Work>
auto RefusingLine(Work work) -> decltype(work())
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        throw hashcodes::UnableToInsertALine();
    }
}

}  // namespace

TForm1::TForm1(QWidget* parent) : ui::TForm(parent)
{
    setupUi(this);
    // What a .ui file cannot hold: font heights in pixels (the form's first,
    // for the controls that inherit it), and KeyBox following the bottom edge
    // across the whole width while the rest keep their places.
    SetPixelHeight(*this, 11);
    SetPixelHeight(*Edit1, 13);
    SetPixelHeight(*KeyBox, 13);
    auto* bottom = new QVBoxLayout(this);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    bottom->addWidget(KeyBox);

    SaveDialog1.FileName = QStringLiteral("Hashcodes.txt");

    ui::BindActivate(this, &TForm1::FormActivate);
    ui::BindKeyPress(Edit1, this, &TForm1::Edit1KeyPress);
    ui::BindClick(Button1, this, &TForm1::Button1Click);
    ui::BindClick(Button2, this, &TForm1::Button2Click);
    ui::BindClick(Button3, this, &TForm1::Button3Click);
}

void TForm1::Button1Click(QObject* /*Sender*/)
{
    if (CheckBox1->isChecked()) {
        Edit1->setText(
            RefusingLine([this] { return ui::FromBytes(hashcodes::AsciiUpper(ui::ToBytes(Edit1->text()))); }));
    }
    KeyBox->Items().AddCodeLine(RefusingLine([this] { return hashcodes::CodeLine(ui::ToBytes(Edit1->text())); }));
    Edit1->setText(QString());
    Edit1->setFocus();
}

void TForm1::Button2Click(QObject* /*Sender*/)
{
    KeyBox->Items().ClearCodeLines();
}

void TForm1::Edit1KeyPress(QObject* Sender, QChar& Key)
{
    if (Key == QChar(u'\r')) {
        Button1Click(Sender);
    }
}

void TForm1::Button3Click(QObject* /*Sender*/)
{
    if (SaveDialog1.Execute()) {
        KeyBox->Items().codeLines().SaveCodeLines(ui::ToFilePath(SaveDialog1.FileName));
    }
}

void TForm1::FormActivate(QObject* /*Sender*/)
{
    SaveDialog1.Filter = QStringLiteral("Text files (*.txt)|*.TXT");
}
