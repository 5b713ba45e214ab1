#include "ui/HashTest.h"

#include "hashcodes/ElfHash.h"
#include "ui/ErrorBox.h"
#include "ui/TextBytes.h"
#include "ui/accessible/AccessibleFactory.h"

#include <QVBoxLayout>

#include <new>

namespace {

void setPixelHeight(QWidget& widget, int pixels)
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
auto unableToInsertWhenOutOfMemory(Work work) -> decltype(work())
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
    // What screen readers see of the controls, before the first is made.
    ui::installAccessibleFactory();
    setupUi(this);
    // What a .ui file cannot hold: font heights in pixels (the form's first,
    // for the controls that inherit it), and KeyBox following the bottom edge
    // across the whole width while the rest keep their places.
    setPixelHeight(*this, 11);
    setPixelHeight(*Edit1, 13);
    setPixelHeight(*KeyBox, 13);
    auto* bottom = new QVBoxLayout(this);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    bottom->addWidget(KeyBox);
    keepStoredPlaces();

    SaveDialog1.FileName = QStringLiteral("Hashcodes.txt");

    using ui::reportingErrors;
    connect(this, &TForm::activated, this, reportingErrors([this] { FormActivate(this); }));
    connect(Edit1, &ui::TEdit::characterTyped, this,
            reportingErrors<QChar>([this](QChar key) { Edit1KeyPress(Edit1, key); }));
    connect(Button1, &QPushButton::clicked, this, reportingErrors([this] { Button1Click(Button1); }));
    connect(Button2, &QPushButton::clicked, this, reportingErrors([this] { Button2Click(Button2); }));
    connect(Button3, &QPushButton::clicked, this, reportingErrors([this] { Button3Click(Button3); }));
}

void TForm1::Button1Click(QObject* /*Sender*/)
{
    if (CheckBox1->isChecked()) {
        Edit1->setText(unableToInsertWhenOutOfMemory(
            [this] { return ui::fromBytes(hashcodes::AsciiUpper(ui::toBytes(Edit1->text()))); }));
    }
    KeyBox->Items().AddCodeLine(
        unableToInsertWhenOutOfMemory([this] { return hashcodes::CodeLine(ui::toBytes(Edit1->text())); }));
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
    if (SaveDialog1.execute()) {
        KeyBox->Items().SaveCodeLines(ui::toFilePath(SaveDialog1.FileName));
    }
}

void TForm1::FormActivate(QObject* /*Sender*/)
{
    SaveDialog1.Filter = QStringLiteral("Text files (*.txt)|*.TXT");
}
