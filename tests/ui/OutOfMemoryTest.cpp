// Get Code when memory runs out in its own work: the list has no room left
// for a line, or the text pasted into the edit box is too large for the
// memory left to turn into a code line. The error box says "Unable to insert
// a line.", the list and the view stay as they were, and the edit box keeps
// its text, in capitals where All Caps made them before the failure. And
// a repaint, which reads only the ends of a line: one far too long to turn
// into text in the memory left paints as it does without a limit.

#include "hashcodes/ElfHash.h"
#include "ui/HashTest.h"

#include "AddressSpaceLimit.h"
#include "WindowDriver.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string ShortLine(std::size_t n)
{
    char text[16];
    std::snprintf(text, sizeof text, "L%09zu", n);
    return text;
}

// What the user sees of the list and the edit box.
struct Seen {
    QStringList lines;
    QImage painted;
    int scrollRange = 0;
    int current = -1;
    QString edit;

    bool operator==(const Seen&) const = default;
};

Seen Look(TForm1& form)
{
    QCoreApplication::processEvents();
    return {ShownLines(form), form.KeyBox->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32),
            form.KeyBox->verticalScrollBar()->maximum(), form.KeyBox->currentIndex().row(), form.Edit1->text()};
}

// Presses Enter in the edit box, with room for no more than headroom bytes
// of address space while Get Code and its error box run; what the box said.
QString GetCodeWithHeadroom(TForm1& form, std::size_t headroom)
{
    const testing_support::AddressSpaceLimitRestorer restorer;
    if (!testing_support::LimitAddressSpace(headroom)) {
        return "the address-space limit was refused";
    }
    ModalDriver driver;
    QString message;
    driver.OnNext<QMessageBox>([&](QMessageBox* box) {
        message = box->text();
        ClickOk(box);
    });
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    return driver.Missed() ? "no error box" : message;
}

}  // namespace

class OutOfMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void getCodeWithoutRoomShowsTheErrorAndKeepsTheText()
    {
        if (testing_support::kAddressSanitizer) {
            QSKIP("AddressSanitizer reserves more address space than the limit leaves");
        }
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
        form.Edit1->setFocus(Qt::TabFocusReason);

        // Fill the list until it refuses a line, then give back some room:
        // enough for the error box and the stacks of the toolkit's threads,
        // too little for the list's next step of growth. The view looks away
        // while the list fills, so that only the list meets the limit; it
        // sees the whole list again after.
        std::size_t added = 0;
        {
            const testing_support::AddressSpaceLimitRestorer restorer;
            QVERIFY(testing_support::LimitAddressSpace(256U << 20));
            ui::CodeListModel& items = form.KeyBox->Items();
            form.KeyBox->setModel(nullptr);
            try {
                for (;; ++added) {
                    items.AddCodeLine(ShortLine(added));
                }
            } catch (const hashcodes::Error&) {
            }
            form.KeyBox->setModel(&items);
        }
        form.Edit1->setText("abc");
        QCOMPARE(GetCodeWithHeadroom(form, 48U << 20), QString("Unable to insert a line."));
        QCOMPARE(form.Edit1->text(), QString("ABC"));
        QVERIFY(added > 1000);
        QCOMPARE(std::size_t(form.KeyBox->model()->rowCount()), added);
        QCOMPARE(form.KeyBox->model()->index(0, 0).data().toString(), QString::fromStdString(ShortLine(0)));
        QTRY_COMPARE(QApplication::focusWidget(), form.Edit1);
    }

    void pasteTooLargeForTheMemoryLeftIsRefused_data()
    {
        QTest::addColumn<bool>("allCaps");
        QTest::newRow("as pasted") << false;
        QTest::newRow("all caps") << true;
    }

    void pasteTooLargeForTheMemoryLeftIsRefused()
    {
        if (testing_support::kAddressSanitizer) {
            QSKIP("AddressSanitizer reserves more address space than the limit leaves");
        }
        QFETCH(bool, allCaps);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.CheckBox1->setChecked(allCaps);
        for (const char* text : {"b", "d", "f"}) {
            form.Edit1->setText(text);
            QTest::keyClick(form.Edit1, Qt::Key_Return);
        }
        form.KeyBox->setCurrentIndex(form.KeyBox->model()->index(1, 0));
        constexpr qsizetype pasted = qsizetype{8} << 20;
        QGuiApplication::clipboard()->setText(QString(pasted, QChar(u'x')));
        form.Edit1->selectAll();
        QTest::keyClick(form.Edit1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form.Edit1->text().size(), pasted);
        QGuiApplication::clipboard()->clear();
        const Seen before = Look(form);

        // Get Code with less memory left than the text's UTF-8 bytes take,
        // the first thing it makes of the text. Its error is caught here
        // rather than shown: the edit box lays its whole text out again when
        // the error box takes the focus, which takes far more memory than
        // the bytes (some 35 bytes a character against 3), so under this
        // limit the toolkit itself could not paint, and that is the
        // toolkit's to handle.
        QString message;
        {
            const testing_support::AddressSpaceLimitRestorer restorer;
            QVERIFY(testing_support::LimitAddressSpace(1U << 20));
            try {
                form.Button1Click(form.Button1);
            } catch (const hashcodes::Error& error) {
                message = error.what();
            }
        }
        QCOMPARE(message, QString("Unable to insert a line"));
        const Seen after = Look(form);
        QCOMPARE(after.lines, before.lines);
        QVERIFY2(after.painted == before.painted, "the view changed");
        QCOMPARE(after.scrollRange, before.scrollRange);
        QCOMPARE(after.current, before.current);
        QVERIFY2(after.edit == before.edit, "the edit box's text changed");

        // With the memory back, the same Get Code lists the line.
        QTest::keyClick(form.Edit1, Qt::Key_Return);
        const QStringList listed = ShownLines(form);
        QCOMPARE(listed.size(), before.lines.size() + 1);
        QCOMPARE(listed.back().size(), pasted + 12);
        QCOMPARE(listed.back().front(), allCaps ? QChar(u'X') : QChar(u'x'));
        QCOMPARE(form.Edit1->text(), QString());
    }

    void repaintReadsOnlyTheEndsOfALongLine()
    {
        if (testing_support::kAddressSanitizer) {
            QSKIP("AddressSanitizer reserves more address space than the limit leaves");
        }
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.Edit1->setText("b");
        QTest::keyClick(form.Edit1, Qt::Key_Return);
        // 128 MiB of text: a row painted from its whole line would need 256
        // MiB to make it the toolkit's text, or 128 for a copy of its bytes,
        // where the limit leaves 32; a row from the line's ends needs KiB.
        form.KeyBox->Items().AddCodeLine(hashcodes::CodeLine(std::string(std::size_t{128} << 20, 'a')));
        QCoreApplication::processEvents();
        const auto painted = [&form] { return form.KeyBox->viewport()->grab().toImage(); };
        const QImage unlimited = painted();
        QImage limited;
        {
            const testing_support::AddressSpaceLimitRestorer restorer;
            QVERIFY(testing_support::LimitAddressSpace(32U << 20));
            limited = painted();
        }
        QVERIFY2(limited == unlimited, "the rows painted under the limit are not the rows");
        QCOMPARE(form.KeyBox->model()->rowCount(), 2);
    }
};

QTEST_MAIN(OutOfMemoryTest)
#include "OutOfMemoryTest.moc"
