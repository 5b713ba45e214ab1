// The window in the user's language, as a user of that language meets it:
// run in a locale of its own (tests/support/run-in-locale), with the
// translations installed as the program installs them. Qt's own texts (the
// save dialog's buttons, the context menus) come from Qt's catalogue, the
// program's (what screen readers are told) from its own; the captions, the
// title and the filter stay as they are in every language. Qt's catalogue
// turns the window right to left in Hebrew and Arabic. That the program's
// texts are in every language it has a catalogue of is CatalogueTest's.

#include "ui/ErrorBox.h"
#include "ui/Translations.h"

#include "hashcodes/Error.h"

#include "WindowDriver.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <map>
#include <memory>
#include <new>
#include <string>

namespace {

// What a user reads in each language: Qt's words, then the program's.
struct Words {
    QString save;
    QString cancel;
    QString copy;
    QString paste;
    QString editName;
    QString listName;
    QString outOfMemory;
    Qt::LayoutDirection direction;
    // What a screen reader is given of the length of a long line.
    QString length;
};

const std::map<QLocale::Language, Words> inLanguage = {
    {QLocale::German,
     {"S&peichern", "Abbrechen", "&Kopieren", "Einf&\u00FCgen", "Zu hashender Text", "Hash-Codes",
      "Nicht gen\u00FCgend Arbeitsspeicher.", Qt::LeftToRight, "[200 Zeichen]"}},
    {QLocale::French,
     {"&Enregistrer", "Annuler", "Cop&ier", "Co&ller", "Texte \u00E0 hacher", "Codes de hachage",
      "M\u00E9moire insuffisante.", Qt::LeftToRight, "[200 caract\u00E8res]"}},
    {QLocale::Hebrew,
     {"&\u05E9\u05DE\u05D5\u05E8", "\u05D1\u05D9\u05D8\u05D5\u05DC", "\u05D4\u05E2&\u05EA\u05E7",
      "\u05D4&\u05D3\u05D1\u05E7", "טקסט לגיבוב", "קודי גיבוב", "אין מספיק זיכרון.", Qt::RightToLeft, "[200 תווים]"}},
    {QLocale::Arabic,
     {"ا&حفظ", "ألغِ", "ا&نسخ", "أل&صق", "نص للتجزئة", "رموز التجزئة", "الذاكرة غير كافية.", Qt::RightToLeft,
      "[200 حرف]"}},
};

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    const Words* words = nullptr;

private slots:
    void initTestCase()
    {
        const auto found = inLanguage.find(QLocale().language());
        QVERIFY2(found != inLanguage.end(),
                 qPrintable("no words for the locale " + QLocale().name() + "; run under run-in-locale"));
        words = &found->second;
        ui::installTranslations(*QCoreApplication::instance());
    }

    void init()
    {
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() { form.reset(); }

    void theSaveDialogsButtonsReadInTheLanguage()
    {
        ModalDriver driver;
        QString save;
        QString cancel;
        QString filter;
        SaveThroughDialog(*form, driver, [&](QFileDialog* dialog) {
            auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
            QVERIFY(buttons != nullptr);
            save = buttons->button(QDialogButtonBox::Save)->text();
            cancel = buttons->button(QDialogButtonBox::Cancel)->text();
            filter = dialog->findChild<QComboBox*>("fileTypeCombo")->currentText();
            Cancel(dialog);
        });
        QCOMPARE(save, words->save);
        QCOMPARE(cancel, words->cancel);
        // The filter's description is the program's own and is never translated.
        QCOMPARE(filter, QString("Text files (*.txt)"));
    }

    void theContextMenusReadInTheLanguageAndWork()
    {
        // The list's Copy in Qt's words for its edit box's Copy.
        form->Edit1->setText("a");
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        form->KeyBox->setCurrentIndex(form->KeyBox->model()->index(0, 0));
        QGuiApplication::clipboard()->setText("untouched");
        bool usable = false;
        OnMenu(words->copy, &usable);
        const QPoint row = form->KeyBox->visualRect(form->KeyBox->model()->index(0, 0)).center();
        QContextMenuEvent onRow(QContextMenuEvent::Mouse, row, form->KeyBox->viewport()->mapToGlobal(row));
        QApplication::sendEvent(form->KeyBox->viewport(), &onRow);
        QVERIFY2(usable, qPrintable("the list's menu has no usable " + words->copy));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("a = $00000061"));
        // The edit box's menu is Qt's; its Paste, found by the same words,
        // still takes the first line only.
        QGuiApplication::clipboard()->setText("first\nsecond");
        form->Edit1->clear();
        usable = false;
        OnMenu(words->paste, &usable);
        const QPoint middle = form->Edit1->rect().center();
        QContextMenuEvent onEdit(QContextMenuEvent::Mouse, middle, form->Edit1->mapToGlobal(middle));
        QApplication::sendEvent(form->Edit1, &onEdit);
        QVERIFY2(usable, qPrintable("the edit box's menu has no usable " + words->paste));
        QCOMPARE(form->Edit1->text(), QString("first"));
    }

    void screenReadersCallTheControlsInTheLanguage()
    {
        // What is announced, which needs a screen reader's bus, is heard
        // through it (ScreenReaderTest.py --german).
        QCOMPARE(QAccessible::queryAccessibleInterface(form->Edit1)->text(QAccessible::Name), words->editName);
        QCOMPARE(QAccessible::queryAccessibleInterface(form->KeyBox)->text(QAccessible::Name), words->listName);
        form->KeyBox->Items().AddCodeLine(std::string(200, 'x') + " = $00000000");
        const QString line = QAccessible::queryAccessibleInterface(form->KeyBox)->child(0)->text(QAccessible::Name);
        QVERIFY2(line.endsWith(words->length + " = $00000000"), qPrintable(line));
    }

    void theErrorBoxReadsInTheLanguageButTheProgramsErrorsAsTheyAre()
    {
        const auto shown = [](auto fail) {
            ModalDriver driver;
            QString text;
            driver.OnNext<QMessageBox>([&](QMessageBox* box) {
                text = box->text();
                ClickOk(box);
            });
            ui::reportingErrors(fail)();
            return text;
        };
        QCOMPARE(shown([] { throw std::bad_alloc(); }), words->outOfMemory);
        QCOMPARE(shown([] { throw hashcodes::Error("Stream write error"); }), QString("Stream write error."));
    }

    void theWindowReadsInTheLanguagesDirection()
    {
        QCOMPARE(QApplication::layoutDirection(), words->direction);
        QCOMPARE(form->layoutDirection(), words->direction);
        // Right to left, the controls stand mirrored: Get Code at the right.
        const int getCodeLeft = words->direction == Qt::LeftToRight ? 8 : 229 - 8 - 75;
        QCOMPARE(form->Button1->x(), getCodeLeft);
        // The captions and the title are the same in every language.
        QCOMPARE(form->windowTitle(), QString("Tavrenne"));
        const QStringList captions{form->Button1->text(), form->CheckBox1->text(), form->Button2->text(),
                                   form->Button3->text()};
        QCOMPARE(captions, (QStringList{"Get Code", "All Caps", "Clear", "Save"}));
        QCOMPARE(form->Edit1->text(), QString("Edit1"));
    }
};

QTEST_MAIN(LanguageTest)
#include "LanguageTest.moc"
