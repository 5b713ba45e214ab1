// The edit box holds one line: whatever way a text with line breaks comes
// in, only its first line is listed, and every line of a saved file reads a
// text, " = $" and that text's own code. And a text that has no UTF-8 form
// is listed with the replacement character, never as something typed.

#include "ui/HashTest.h"

#include "hashcodes/ElfHash.h"

#include "WindowDriver.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

using testing_support::ReadFileBytes;
using testing_support::TemporaryFolder;

namespace {

using PasteWay = std::function<void(QLineEdit*, const QString&)>;

void PasteWithKeys(QLineEdit* edit, const QString& text, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(edit, key, modifiers);
}

void PasteFromMenu(QLineEdit* edit, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    bool usable = false;
    OnMenu("&Paste", &usable);
    QContextMenuEvent event(QContextMenuEvent::Mouse, edit->rect().center(), edit->mapToGlobal(edit->rect().center()));
    QApplication::sendEvent(edit, &event);
    QVERIFY(usable);
}

void PasteFromKeyboardMenu(QLineEdit* edit, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    bool usable = false;
    OnMenu("&Paste", &usable);
    QTest::keyClick(edit->window()->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(usable);
}

void Drop(QLineEdit* edit, const QString& text)
{
    QMimeData data;
    data.setText(text);
    // Dropped at the far right: after the text already there. The toolkit
    // hands a drop only to the widget that took the drag as it entered.
    const QPoint where(edit->width() - 2, edit->height() / 2);
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
    QVERIFY(drop.isAccepted());
}

void CommitFromInputMethod(QLineEdit* edit, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(edit, &event);
}

}  // namespace

Q_DECLARE_METATYPE(PasteWay)

class EditBoxTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    TemporaryFolder folder;

    void Enter() { QTest::keyClick(form->Edit1, Qt::Key_Return); }

    QString Shown() const
    {
        const QStringList lines = ShownLines(*form);
        return lines.size() == 1 ? lines.front() : QStringLiteral("<%1 lines>").arg(lines.size());
    }

    static QString CodeLineOf(const QByteArray& utf8)
    {
        return QString::fromUtf8(hashcodes::CodeLine(utf8.toStdString()));
    }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        form->show();
        // With no window manager to hand out the focus (an X server of the
        // test's own), the window takes it.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->Edit1->clear();
    }

    void cleanup() { form.reset(); }

    void everyWayInKeepsTheFirstLine_data()
    {
        QTest::addColumn<PasteWay>("paste");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("held");
        const PasteWay ctrlV = [](QLineEdit* edit, const QString& text) {
            PasteWithKeys(edit, text, Qt::Key_V, Qt::ControlModifier);
        };
        const PasteWay shiftInsert = [](QLineEdit* edit, const QString& text) {
            PasteWithKeys(edit, text, Qt::Key_Insert, Qt::ShiftModifier);
        };
        const struct {
            const char* name;
            PasteWay way;
        } ways[] = {
            {"Ctrl+V", ctrlV},                         // the desktop's paste key
            {"Shift+Insert", shiftInsert},             // its other one
            {"context menu", PasteFromMenu},           // Paste in the edit box's menu
            {"keyboard menu", PasteFromKeyboardMenu},  // the same menu opened by Shift+F10
            {"drop", Drop},                            // dragged in from another program
            {"input method", CommitFromInputMethod},   // what clipboard managers paste with
        };
        for (const auto& way : ways) {
            const QByteArray name(way.name);
            QTest::newRow(name + ", line end") << way.way << "printf\n"
                                               << "printf";
            QTest::newRow(name + ", CR LF around") << way.way << "\r\nprintf\r\n"
                                                   << "printf";
            QTest::newRow(name + ", three lines") << way.way << "alpha\nbeta\r\ngamma"
                                                  << "alpha";
            QTest::newRow(name + ", one line") << way.way << "  as is  "
                                               << "  as is  ";
        }
    }

    void everyWayInKeepsTheFirstLine()
    {
        QFETCH(PasteWay, paste);
        QFETCH(QString, text);
        QFETCH(QString, held);
        paste(form->Edit1, text);
        QCOMPARE(form->Edit1->text(), held);
        Enter();
        QCOMPARE(Shown(), CodeLineOf(held.toUtf8()));
    }

    void pasteInTheMiddleKeepsTheTextAroundIt()
    {
        form->Edit1->setText("pre_post");
        form->Edit1->setCursorPosition(4);
        PasteWithKeys(form->Edit1, "\nfix\nignored", Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form->Edit1->text(), QString("pre_fixpost"));
        QCOMPARE(form->Edit1->cursorPosition(), 7);
        // Over a selection, the first line replaces it; one undo takes the
        // paste back.
        form->Edit1->setSelection(0, 3);
        PasteWithKeys(form->Edit1, "PRE\r\n", Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form->Edit1->text(), QString("PRE_fixpost"));
        QTest::keyClick(form->Edit1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form->Edit1->text(), QString("pre_fixpost"));
    }

    void aPasteReplacesTheSelectionAsTheToolkitsOwnPasteDoes_data()
    {
        QTest::addColumn<PasteWay>("paste");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<int>("selectionStart");  // -1: none, the cursor at 2
        QTest::addColumn<int>("selectionLength");
        const PasteWay ctrlV = [](QLineEdit* edit, const QString& text) {
            PasteWithKeys(edit, text, Qt::Key_V, Qt::ControlModifier);
        };
        const struct {
            const char* name;
            PasteWay way;
        } ways[] = {{"Ctrl+V", ctrlV}, {"context menu", PasteFromMenu}};
        const struct {
            const char* name;
            const char* pasted;
            const char* firstLine;
            int selectionStart;
            int selectionLength;
        } cases[] = {
            {"a line after a line break, over all", "\nabc", "abc", 0, 5},
            {"a line after blank lines, over a part", "\r\n\r\nabc\ndef", "abc", 1, 3},
            {"a line after a line break, at the cursor", "\nabc", "abc", -1, 0},
            {"line breaks alone, over all", "\n", "", 0, 5},
            {"line breaks alone, over a part", "\r\n\r\n", "", 1, 3},
            {"line breaks alone, at the cursor", "\n\n", "", -1, 0},
        };
        for (const auto& way : ways) {
            for (const auto& c : cases) {
                QTest::addRow("%s, %s", way.name, c.name)
                    << way.way << QString(c.pasted) << QString(c.firstLine) << c.selectionStart << c.selectionLength;
            }
        }
        // The menu offers no Paste with nothing on the clipboard.
        QTest::newRow("Ctrl+V, nothing, over a part") << ctrlV << QString() << QString() << 1 << 3;
        QTest::newRow("Ctrl+V, nothing, at the cursor") << ctrlV << QString() << QString() << -1 << 0;
    }

    void aPasteReplacesTheSelectionAsTheToolkitsOwnPasteDoes()
    {
        // Pasting a text is pasting its first line with the toolkit's own
        // paste: what is selected goes, even for an empty first line, and
        // nothing to put in and nothing selected changes nothing.
        QFETCH(PasteWay, paste);
        QFETCH(QString, pasted);
        QFETCH(QString, firstLine);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        const auto prepare = [&](QLineEdit& edit) {
            edit.setText("Edit1");
            if (selectionStart >= 0) {
                edit.setSelection(selectionStart, selectionLength);
            } else {
                edit.setCursorPosition(2);
            }
        };
        QLineEdit stock;
        prepare(stock);
        QGuiApplication::clipboard()->setText(firstLine);
        stock.paste();
        prepare(*form->Edit1);
        paste(form->Edit1, pasted);
        QCOMPARE(form->Edit1->text(), stock.text());
        QCOMPARE(form->Edit1->cursorPosition(), stock.cursorPosition());
        QCOMPARE(form->Edit1->selectedText(), stock.selectedText());
        QCOMPARE(form->Edit1->isUndoAvailable(), stock.isUndoAvailable());
    }

    void theKeyboardOpensTheMenuAtTheCursorOnItsFirstEntry_data()
    {
        QTest::addColumn<bool>("menuKey");
        QTest::newRow("the Menu key") << true;
        QTest::newRow("Shift+F10") << false;
    }

    void theKeyboardOpensTheMenuAtTheCursorOnItsFirstEntry()
    {
        // As the list's menu opens from the keyboard: where the text cursor
        // is, on the first entry that can be taken (Undo and Redo have
        // nothing to do), which Enter takes.
        QFETCH(bool, menuKey);
        QLineEdit* edit = form->Edit1;
        edit->setText("abc def");
        edit->setSelection(0, 3);
        QGuiApplication::clipboard()->setText("kept");
        const QPoint cursor = edit->mapToGlobal(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
        QString active = "no menu";
        QPoint shownAt;
        QTimer::singleShot(50, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                active = menu->activeAction() != nullptr ? menu->activeAction()->text() : QString();
                shownAt = menu->pos();
                QTest::keyClick(menu, Qt::Key_Return);
                menu->close();
            }
        });
        if (menuKey) {
            // As the toolkit gives the Menu key from the window system.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, edit->mapFromGlobal(cursor), cursor);
            QApplication::sendEvent(edit, &event);
        } else {
            QTest::keyClick(form->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
        }
        QTRY_COMPARE(active.section(QLatin1Char('\t'), 0, 0), QString("Cu&t"));
        QCOMPARE(shownAt, cursor);
        QCOMPARE(edit->text(), QString(" def"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("abc"));
        QCOMPARE(QApplication::focusWidget(), edit);
    }

    void onlyTheMenusKeysOpenTheMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        // F10 alone is the menu bar's key on desktops.
        QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+F10") << int(Qt::Key_F10) << int(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+Shift+F10") << int(Qt::Key_F10) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Shift+F9") << int(Qt::Key_F9) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
    }

    void onlyTheMenusKeysOpenTheMenu()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        form->Edit1->setText("text");
        QCOMPARE(KeyOpensAMenu(*form, Qt::Key(key), Qt::KeyboardModifiers(modifiers)), opens);
        QCOMPARE(form->Edit1->text(), QString("text"));
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
    }

    void pastedLinesSaveAsOneLineWithItsOwnCode()
    {
        for (const char* text : {"alpha\nbeta\r\ngamma", "printf\n", "\r\n\r\n"}) {
            PasteWithKeys(form->Edit1, text, Qt::Key_V, Qt::ControlModifier);
            Enter();
        }
        ModalDriver driver;
        SaveThroughDialog(*form, driver,
                          [&](QFileDialog* dialog) { TypeAndConfirm(dialog, InFolder(folder, "codes.txt")); });
        QCOMPARE(ReadFileBytes(folder.Path() / "codes.txt"),
                 " = $00000000\r\n" + hashcodes::CodeLine("alpha") + "\r\n" + hashcodes::CodeLine("printf") + "\r\n");
    }

    void middleButtonPastesTheFirstLineOfTheSelection()
    {
        if (!QGuiApplication::clipboard()->supportsSelection()) {
            QSKIP("this platform has no primary selection (X11 has; the suite runs there as edit_box_x11)");
        }
        form->Edit1->setText("keep");
        QGuiApplication::clipboard()->setText("\nselected\nmore", QClipboard::Selection);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), QString("\nselected\nmore"));
        QTest::mouseClick(form->Edit1, Qt::MiddleButton, Qt::NoModifier, QPoint(form->Edit1->width() - 2, 5));
        QCOMPARE(form->Edit1->text(), QString("keepselected"));
    }

    void loneSurrogateIsTheReplacementCharacter_data()
    {
        QTest::addColumn<bool>("allCaps");
        QTest::newRow("as typed") << false;
        QTest::newRow("All Caps") << true;
    }

    void loneSurrogateIsTheReplacementCharacter()
    {
        QFETCH(bool, allCaps);
        form->CheckBox1->setChecked(allCaps);
        const QString pasted = QString("a") + QChar(char16_t(0xD800)) + "?";
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(form->Edit1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form->Edit1->text(), pasted);
        QSignalSpy edits(form->Edit1, &QLineEdit::textChanged);
        Enter();
        const QByteArray listed = QByteArray(allCaps ? "A" : "a") + "\xEF\xBF\xBD?";
        QCOMPARE(Shown().toUtf8(), CodeLineOf(listed).toUtf8());
        if (allCaps) {
            // The edit box showed the capitalised text before it was emptied.
            QVERIFY(!edits.isEmpty());
            QCOMPARE(edits.front().front().toString(), QString::fromUtf8(listed));
        }
    }
};

QTEST_MAIN(EditBoxTest)
#include "EditBoxTest.moc"
