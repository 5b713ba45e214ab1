#pragma once

#include "ui/TForm.h"
#include "ui/TSaveDialog.h"
#include "ui_HashTest.h"

#include <QChar>
#include <QObject>

// The main window. Its controls come from HashTest.ui as the fields Edit1,
// Button1, CheckBox1, Button2, KeyBox and Button3; the code list lives in
// KeyBox, the All Caps choice in CheckBox1, the last file name in SaveDialog1.
class TForm1 : public ui::TForm, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    ui::TSaveDialog SaveDialog1;

    void Button1Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    void Edit1KeyPress(QObject* Sender, QChar& Key);
    void Button3Click(QObject* Sender);
    void FormActivate(QObject* Sender);
};
