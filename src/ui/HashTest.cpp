#include "ui/HashTest.h"

#include "hashcodes/ElfHash.h"
#include "ui/HandlerDispatch.h"
#include "ui/TextBytes.h"

TForm1::TForm1(QWidget* parent) : ui::TForm(parent)
{
    setupUi(this);
    SaveDialog1.FileName = QStringLiteral("Hashcodes.txt");
    Loaded();

    ui::BindActivate(this, &TForm1::FormActivate);
    ui::BindKeyPress(Edit1, this, &TForm1::Edit1KeyPress);
    ui::BindClick(Button1, this, &TForm1::Button1Click);
    ui::BindClick(Button2, this, &TForm1::Button2Click);
    ui::BindClick(Button3, this, &TForm1::Button3Click);
}

void TForm1::Button1Click(QObject* /*Sender*/)
{
    if (CheckBox1->isChecked()) {
        Edit1->setText(ui::FromBytes(hashcodes::AsciiUpper(ui::ToBytes(Edit1->text()))));
    }
    KeyBox->Items().AddCodeLine([this] { return hashcodes::CodeLine(ui::ToBytes(Edit1->text())); });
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
        KeyBox->Items().CodeLines().SaveCodeLines(ui::ToFilePath(SaveDialog1.FileName));
    }
}

void TForm1::FormActivate(QObject* /*Sender*/)
{
    SaveDialog1.Filter = QStringLiteral("Text files (*.txt)|*.TXT");
}
