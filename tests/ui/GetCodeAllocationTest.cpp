// Get Code with each of its allocations made to fail in turn, on a window
// whose list is described to assistive technology: nothing crashes; a
// failure while the line is made or put in reads "Unable to insert a line."
// and leaves the list, the view and the edit box as they were; the views'
// bookkeeping once the line is in gets room from the reserve; a failure
// after the line stands in the list leaves it there.

#include "ui/HandlerDispatch.h"
#include "ui/HashTest.h"

#include "hashcodes/ElfHash.h"

#include "AddressSpaceLimit.h"
#include "FailingAllocation.h"
#include "WindowDriver.h"

#include <QAccessible>
#include <QImage>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>

#include <memory>

using testing_support::AllocationFailure;

namespace {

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

}  // namespace

class GetCodeAllocationTest : public QObject {
    Q_OBJECT

private slots:
    void everyAllocationOfGetCodeMayFail_data()
    {
        QTest::addColumn<bool>("allCaps");
        QTest::addColumn<QString>("typed");
        // Long enough to be allocated; the longest gets a block of its own
        // and splits the one it lands in.
        const QString name = "gamma_function_of_a_complex_argument";
        QTest::newRow("as typed") << false << name;
        QTest::newRow("all caps") << true << name;
        QTest::newRow("a long line") << false << QString(20000, QChar(u'g'));
    }

    void everyAllocationOfGetCodeMayFail()
    {
        if (testing_support::kAddressSanitizer) {
            QSKIP("AddressSanitizer serves operator new itself, past the replacement that fails on purpose");
        }
        QFETCH(bool, allCaps);
        QFETCH(QString, typed);
        TForm1 form;

        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.CheckBox1->setChecked(allCaps);
        for (const char* text : {"b", "d", "f", "h", "j", "l", "n", "p", "r", "t", "v", "x"}) {
            form.Edit1->setText(text);
            QTest::keyClick(form.Edit1, Qt::Key_Return);
        }
        // Rows described, one of them current and selected, the list scrolled.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form.KeyBox);
        QVERIFY(list->child(1) != nullptr);
        form.KeyBox->setFocus();
        form.KeyBox->setCurrentIndex(form.KeyBox->model()->index(4, 0));
        QTRY_VERIFY(form.KeyBox->verticalScrollBar()->maximum() >= 2);
        form.KeyBox->verticalScrollBar()->setValue(2);

        const QString listed =
            QString::fromStdString(hashcodes::CodeLine((allCaps ? typed.toUpper() : typed).toStdString()));
        int refused = 0;
        int absorbed = 0;
        for (long failing = 0;; ++failing) {
            form.Edit1->setText(typed);
            const Seen before = Look(form);
            ModalDriver driver;
            QString message;
            driver.OnNext<QMessageBox>([&](QMessageBox* box) {
                message = box->text();
                box->accept();
            });
            bool failed = false;
            ui::RunHandler([&] {
                const AllocationFailure failure(failing);
                try {
                    form.Button1Click(form.Button1);
                } catch (...) {
                    failed = AllocationFailure::Happened();
                    throw;
                }
                failed = AllocationFailure::Happened();
            });
            const QString context = QString("allocation %1: ").arg(failing);
            const Seen after = Look(form);
            if (message.isEmpty()) {
                // The line went in: no allocation was left to fail, or the
                // one that failed was given room by the reserve.
                QVERIFY2(after.lines.count(listed) == before.lines.count(listed) + 1,
                         qPrintable(context + "the line is missing"));
                QCOMPARE(after.edit, QString());
                if (!failed) {
                    break;
                }
                ++absorbed;
            } else {
                QVERIFY2(message == "Unable to insert a line.", qPrintable(context + message));
                ++refused;
                QVERIFY2(after.lines == before.lines, qPrintable(context + "the list changed"));
                QVERIFY2(after.painted == before.painted, qPrintable(context + "the view changed"));
                QVERIFY2(after.scrollRange == before.scrollRange && after.current == before.current,
                         qPrintable(context + "the view changed"));
                QCOMPARE(after.edit, allCaps ? typed.toUpper() : typed);
            }
            // Back to the list of before for the next round.
            if (ShownLines(form).size() != before.lines.size()) {
                form.KeyBox->Items().ClearCodeLines();
                for (const QString& line : before.lines) {
                    form.KeyBox->Items().AddCodeLine(line.toStdString());
                }
                form.KeyBox->setCurrentIndex(form.KeyBox->model()->index(4, 0));
                QTRY_VERIFY(form.KeyBox->verticalScrollBar()->maximum() >= 2);
                form.KeyBox->verticalScrollBar()->setValue(2);
            }
        }
        QVERIFY(refused > 0);
        QVERIFY(absorbed > 0);
    }
};

QTEST_MAIN(GetCodeAllocationTest)
#include "GetCodeAllocationTest.moc"
