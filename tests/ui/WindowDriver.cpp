#include "WindowDriver.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

QStringList ShownLines(const TForm1& form)
{
    QStringList lines;
    const QAbstractItemModel* model = form.KeyBox->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        lines.append(model->index(row, 0).data().toString());
    }
    return lines;
}

std::unique_ptr<QAbstractItemModelTester> ListChecker(TForm1& form)
{
    return std::make_unique<QAbstractItemModelTester>(form.KeyBox->model(),
                                                      QAbstractItemModelTester::FailureReportingMode::QtTest);
}

QString InFolder(const testing_support::TemporaryFolder& folder, const char* name)
{
    return QString::fromStdString((folder.Path() / name).string());
}

void TypeInto(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void TypeAndConfirm(QFileDialog* dialog, const QString& fileName)
{
    auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(nameField != nullptr);
    // A person types into the field that has the focus; the dialog treats
    // text that arrives elsewhere as a list of several files.
    nameField->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(nameField->hasFocus());
    nameField->selectAll();
    QTest::keyClick(nameField, Qt::Key_Backspace);
    TypeInto(nameField, fileName);
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    QVERIFY(buttons != nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
}

void Cancel(QFileDialog* dialog)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    QVERIFY(buttons != nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
}

void SaveThroughDialog(TForm1& form, ModalDriver& driver, std::function<void(QFileDialog*)> act)
{
    driver.OnNext<QFileDialog>(std::move(act));
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    QVERIFY(!driver.Missed());
}
