// Get Code when the list has no room left: the error box says so, the edit
// box keeps its (capitalised) text and the list stays as it was.

#include "ui/HashTest.h"

#include "AddressSpaceLimit.h"
#include "WindowDriver.h"

#include <QMessageBox>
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
        // too little for the list's next step of growth. The view looks away while the list fills, so that
        // only the list meets the limit; it sees the whole list again after.
        QString message;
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
            QVERIFY(testing_support::LimitAddressSpace(48U << 20));
            form.KeyBox->setModel(&items);

            form.Edit1->setText("abc");
            ModalDriver driver;
            driver.OnNext<QMessageBox>([&](QMessageBox* box) {
                message = box->text();
                ClickOk(box);
            });
            QTest::keyClick(form.Edit1, Qt::Key_Return);
            QVERIFY(!driver.Missed());
        }
        QCOMPARE(message, QString("Unable to insert a line."));
        QCOMPARE(form.Edit1->text(), QString("ABC"));
        QVERIFY(added > 1000);
        QCOMPARE(std::size_t(form.KeyBox->model()->rowCount()), added);
        QCOMPARE(form.KeyBox->model()->index(0, 0).data().toString(), QString::fromStdString(ShortLine(0)));
        QTRY_COMPARE(QApplication::focusWidget(), form.Edit1);
    }
};

QTEST_MAIN(OutOfMemoryTest)
#include "OutOfMemoryTest.moc"
