// What a desktop list is expected to do beyond the program's own actions:
// copy a line out, with the mouse or the keyboard, and work by keyboard
// alone.

#include "ui/HashTest.h"

#include "WindowDriver.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>

// Works the list as a desktop user does, by mouse, shortcut, context menu and keyboard, and judges
// the result by what reaches the clipboard. Each test fills the list through the edit box, and the
// rows come out sorted, so {"b", "a"} puts "a" in row 0 and "b" in row 1. init() puts a known text
// on the clipboard, which tells a copy that did nothing from one that worked. Menu tests set up
// their handler first and then send the event that opens the menu.
class KeyBoxCopyTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    // Checks the list's model while a test changes it. It is declared after form and reset before
    // it, so that it does not outlast the window whose list it checks.
    std::unique_ptr<QAbstractItemModelTester> checker;

    void AddLines(std::initializer_list<const char*> texts) { EnterTexts(*form, texts); }

    // The leading :: names the helper outside the class; without it the call would look up this
    // member again.
    QPoint CentreOfRow(int row) const { return ::CentreOfRow(*form, row); }

    void RightClickRow(int row)
    {
        const QPoint at = CentreOfRow(row);
        // Carries the place twice: in the viewport's coordinates, which tell the row, and in the
        // screen's, where a menu is placed.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, form->KeyBox->viewport()->mapToGlobal(at));
        QApplication::sendEvent(form->KeyBox->viewport(), &event);
    }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        checker = ListChecker(*form);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QGuiApplication::clipboard()->setText("untouched");
    }

    void cleanup()
    {
        checker.reset();
        form.reset();
    }

    void copyShortcutCopiesTheSelectedLine()
    {
        AddLines({"b", "a"});
        QTest::mouseClick(form->KeyBox->viewport(), Qt::LeftButton, {}, CentreOfRow(1));
        QCOMPARE(QApplication::focusWidget(), form->KeyBox);
        QTest::keyClick(form->KeyBox, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("b = $00000062"));
    }

    void copyWithNothingSelectedCopiesNothing()
    {
        AddLines({"a"});
        form->KeyBox->setFocus(Qt::TabFocusReason);
        // Entering by Tab selects the current line, so the selection has to be cleared after the
        // focus is set. clear() drops the current line as well.
        form->KeyBox->selectionModel()->clear();
        QTest::keyClick(form->KeyBox, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("untouched"));
        // Starts as true, the opposite of what is expected, so the check fails if no menu opens.
        // The tests where Copy must be usable start from false for the same reason.
        bool usable = true;
        OnMenu("&Copy", &usable);
        // Five pixels above the bottom edge, which is below the one row listed.
        const QPoint below(5, form->KeyBox->viewport()->height() - 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, below, form->KeyBox->viewport()->mapToGlobal(below));
        QApplication::sendEvent(form->KeyBox->viewport(), &event);
        QVERIFY(!usable);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("untouched"));
    }

    void enteringTheListSelectsItsCurrentLine_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("selects");
        QTest::newRow("Tab") << int(Qt::TabFocusReason) << true;
        QTest::newRow("Shift+Tab") << int(Qt::BacktabFocusReason) << true;
        QTest::newRow("a shortcut") << int(Qt::ShortcutFocusReason) << true;
        QTest::newRow("assistive technology") << int(Qt::OtherFocusReason) << true;
        // Back from the list's menu or another window, as the user left it.
        QTest::newRow("the menu closed") << int(Qt::PopupFocusReason) << false;
        QTest::newRow("the window activated") << int(Qt::ActiveWindowFocusReason) << false;
    }

    void enteringTheListSelectsItsCurrentLine()
    {
        // The line framed and read as the list is entered is the one that
        // Ctrl+C copies, as in the toolkit's own views.
        QFETCH(int, reason);
        QFETCH(bool, selects);
        AddLines({"b", "a", "c"});
        // NoUpdate moves the current line without selecting it, so a selection found afterwards
        // was made by setFocus.
        form->KeyBox->selectionModel()->setCurrentIndex(form->KeyBox->model()->index(1, 0),
                                                        QItemSelectionModel::NoUpdate);
        form->KeyBox->setFocus(Qt::FocusReason(reason));
        QCOMPARE(QApplication::focusWidget(), form->KeyBox);
        QCOMPARE(form->KeyBox->selectionModel()->isRowSelected(1, {}), selects);
        // Counts the rows as well, so that selecting more than the current line would fail.
        QCOMPARE(form->KeyBox->selectionModel()->selectedRows().size(), selects ? 1 : 0);
        QTest::keyClick(form->KeyBox, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), selects ? QString("b = $00000062") : QString("untouched"));
    }

    void contextMenuCopiesTheLineUnderThePointer()
    {
        AddLines({"b", "a"});
        bool usable = false;
        OnMenu("&Copy", &usable);
        // Nothing is clicked first: the right click alone must settle which line is copied.
        RightClickRow(0);
        QVERIFY(usable);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("a = $00000061"));
    }

    void copiesAVeryLongLineWhole()
    {
        const QString text(200000, QChar(u'x'));
        form->Edit1->setText(text);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QTest::mouseClick(form->KeyBox->viewport(), Qt::LeftButton, {}, CentreOfRow(0));
        QTest::keyClick(form->KeyBox, Qt::Key_C, Qt::ControlModifier);
        // The line adds 12 characters to the text, " = $" and eight hex digits, so 200012 are
        // expected.
        QCOMPARE(QGuiApplication::clipboard()->text().size(), text.size() + 12);
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(text + " = $"));
    }

    void theListWorksByKeyboardAlone()
    {
        AddLines({"c", "a", "b"});
        // Tab from the edit box through Get Code, All Caps and Clear.
        for (int step = 0; step < 4; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), form->KeyBox);
        // Gives -1 unless exactly one row is selected, so a selection that grows instead of moving
        // fails the comparisons below.
        const auto selectedRow = [this] {
            const QModelIndexList rows = form->KeyBox->selectionModel()->selectedRows();
            return rows.size() == 1 ? rows.front().row() : -1;
        };
        // Entering the list puts its cursor on the top line.
        QCOMPARE(form->KeyBox->currentIndex().row(), 0);
        QTest::keyClick(form->KeyBox, Qt::Key_Down);
        QCOMPARE(selectedRow(), 1);
        QTest::keyClick(form->KeyBox, Qt::Key_Up);
        QCOMPARE(selectedRow(), 0);
        QTest::keyClick(form->KeyBox, Qt::Key_End);
        QCOMPARE(selectedRow(), 2);
        // On the last line Down stays there and does not go round to the top.
        QTest::keyClick(form->KeyBox, Qt::Key_Down);
        QCOMPARE(selectedRow(), 2);
        QTest::keyClick(form->KeyBox, Qt::Key_Home);
        QCOMPARE(selectedRow(), 0);
        QTest::keyClick(form->KeyBox, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("a = $00000061"));
        // The menu key opens the same menu on the current line.
        QTest::keyClick(form->KeyBox, Qt::Key_PageDown);
        QCOMPARE(selectedRow(), 2);
        bool usable = false;
        OnMenu("&Copy", &usable);
        // A keyboard event gives no useful place: its point is (0, 0), which lies over the first
        // row. Copying "c" shows that the menu acts on the current line, not on the line at that
        // point.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), form->KeyBox->mapToGlobal(QPoint()));
        QApplication::sendEvent(form->KeyBox, &event);
        QVERIFY(usable);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("c = $00000063"));
        // Tab must leave the list and not move within it, or the keyboard would be caught there.
        QTest::keyClick(form->KeyBox, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Button3);
    }

    void theKeyboardOpensTheMenuOnItsFirstEntry_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("the Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }

    void theKeyboardOpensTheMenuOnItsFirstEntry()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        AddLines({"a", "b"});
        form->KeyBox->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->KeyBox, Qt::Key_Down);
        QCOMPARE(form->KeyBox->currentIndex().row(), 1);
        // The entry the menu starts on, which a screen reader reads, and
        // taken with Enter.
        QString active = "no menu";
        // Set before the menu is opened, since an open menu may run its own event loop and keep
        // the code below waiting. "no menu" stays if no popup is found; an empty text means that
        // the menu opened with no entry active.
        QTimer::singleShot(50, [&active] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                active = menu->activeAction() != nullptr ? menu->activeAction()->text() : QString();
                QTest::keyClick(menu, Qt::Key_Return);
                // Ends the menu even if Enter took no entry, so that the test can go on to report
                // it.
                menu->close();
            }
        });
        if (key == Qt::Key_Menu) {
            // As the window system gives the Menu key (X11's does).
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), form->KeyBox->mapToGlobal(QPoint()));
            QApplication::sendEvent(form->KeyBox, &event);
        } else {
            // Sent to the window rather than to the list, so the key finds its way to the focused
            // widget as a real one does.
            QTest::keyClick(form->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        }
        // Retries, as the timer may not have fired yet when the event returns.
        QTRY_COMPARE(active, QString("&Copy"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("b = $00000062"));
    }
};

QTEST_MAIN(KeyBoxCopyTest)
#include "KeyBoxCopyTest.moc"
