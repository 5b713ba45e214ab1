#include "WindowDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

QStringList ShownLines(const TForm1& form)
{
    QStringList lines;
    const QAbstractItemModel* model = form.KeyBox->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        lines.append(model->index(row, 0).data().toString());
    }
    return lines;
}

// The checker is tied to the model KeyBox has at this moment; a model set later would need a new
// checker.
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
    // The loop goes by UTF-16 unit, so a character above U+FFFF, such as U+1F1EB, arrives as two
    // events with one surrogate each.
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

namespace {

// Puts a name into the save dialog's own name field with enter and confirms
// it with the dialog's Save button.
void EnterAndConfirm(QFileDialog* dialog, const std::function<void(QLineEdit*)>& enter)
{
    auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(nameField != nullptr);
    // A person types into the field that has the focus; the dialog treats
    // text that arrives elsewhere as a list of several files.
    nameField->setFocus(Qt::MouseFocusReason);
    // Focus may arrive only once events are processed, so this waits for it instead of checking
    // once.
    QTRY_VERIFY(nameField->hasFocus());
    // Clears whatever name is already there; PasteAndConfirm's comparison of the whole field
    // depends on it.
    nameField->selectAll();
    QTest::keyClick(nameField, Qt::Key_Backspace);
    enter(nameField);
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    QVERIFY(buttons != nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
}

}  // namespace

void TypeAndConfirm(QFileDialog* dialog, const QString& fileName)
{
    EnterAndConfirm(dialog, [&](QLineEdit* nameField) { TypeInto(nameField, fileName); });
}

void PasteAndConfirm(QFileDialog* dialog, const QString& fileName)
{
    EnterAndConfirm(dialog, [&](QLineEdit* nameField) {
        QGuiApplication::clipboard()->setText(fileName);
        QTest::keyClick(nameField, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(nameField->text(), fileName);
    });
}

void Cancel(QFileDialog* dialog)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    QVERIFY(buttons != nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
}

void ClickOk(QMessageBox* box)
{
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    QVERIFY2(ok != nullptr, qPrintable("no OK button on " + Described(box)));
    QTest::mouseClick(ok, Qt::LeftButton);
}

void SaveThroughDialog(TForm1& form, ModalDriver& driver, std::function<void(QFileDialog*)> act)
{
    // The act is handed over before the click, because the click does not return while the
    // dialog's loop runs.
    driver.OnNext<QFileDialog>(std::move(act));
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    QVERIFY(!driver.Missed());
}

void OnMenu(const QString& text, bool* usable)
{
    // Call this before opening the menu, so that the timer fires inside the menu's own loop. The
    // text is copied, but usable is a bare pointer and must still be valid then. It is written
    // only when an entry matches, so the caller sets its starting value.
    QTimer::singleShot(50, [text, usable] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        for (QAction* action : menu->actions()) {
            // "Copy\tCtrl+C" is compared as "Copy". The test for empty text matters because a
            // separator's text is usually empty too and would match.
            if (!text.isEmpty() && action->text().section(QLatin1Char('\t'), 0, 0) == text) {
                *usable = action->isEnabled();
                if (action->isEnabled()) {
                    action->trigger();
                }
            }
        }
        // Triggering an action from code does not close the menu, so it is closed here to let the
        // call that opened it return.
        menu->close();
    });
}

void EnterTexts(TForm1& form, std::initializer_list<const char*> texts)
{
    for (const char* text : texts) {
        form.Edit1->setText(text);
        QTest::keyClick(form.Edit1, Qt::Key_Return);
    }
}

QPoint CentreOfRow(const TForm1& form, int row)
{
    return form.KeyBox->visualRect(form.KeyBox->model()->index(row, 0)).center();
}

bool KeyOpensAMenu(TForm1& form, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    bool opened = false;
    QTimer::singleShot(50, [&opened] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            opened = true;
            menu->close();
        }
    });
    QTest::keyClick(form.windowHandle(), key, modifiers);
    QTest::qWait(100);
    return opened;
}
