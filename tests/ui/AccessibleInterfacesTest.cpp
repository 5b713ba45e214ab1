// What assistive technology is given of the window's controls, asked in the
// program's own process: each control's role and name, the edit box's text,
// and the list's items, each following its line, read only at its ends, and
// its table.

#include "ui/HashTest.h"

#include "WindowDriver.h"

#include "hashcodes/ElfHash.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

// Makes the whole pages inside the bytes, but for a few KiB at each end,
// unreadable for as long as it lives: whatever reads them then ends the
// program with SIGSEGV.
class UnreadableMiddle {
public:
    explicit UnreadableMiddle(std::string_view bytes)
    {
        constexpr std::size_t ends = std::size_t{64} << 10;
        if (bytes.size() <= 2 * ends) {
            return;
        }
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
        const std::uintptr_t first = (start + ends + page - 1) / page * page;
        const std::uintptr_t last = (start + bytes.size() - ends) / page * page;
        if (last > first) {
            // The bytes are the list's, which it writes and frees as its own.
            pages_ = const_cast<char*>(bytes.data()) + (first - start);
            size_ = last - first;
            QVERIFY(::mprotect(pages_, size_, PROT_NONE) == 0);
        }
    }
    UnreadableMiddle(const UnreadableMiddle&) = delete;
    UnreadableMiddle& operator=(const UnreadableMiddle&) = delete;
    ~UnreadableMiddle()
    {
        if (pages_ != nullptr) {
            ::mprotect(pages_, size_, PROT_READ | PROT_WRITE);
        }
    }

private:
    char* pages_ = nullptr;
    std::size_t size_ = 0;
};

class AccessibleInterfacesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    std::unique_ptr<QAbstractItemModelTester> checker;

    void AddLines(std::initializer_list<const char*> texts) { EnterTexts(*form, texts); }

    QPoint CentreOfRow(int row) const { return ::CentreOfRow(*form, row); }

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

    void controlsDescribeThemselves()
    {
        struct Expected {
            QWidget* widget;
            QAccessible::Role role;
            QString name;
        };
        const Expected controls[] = {
            {form->Edit1, QAccessible::EditableText, "Text to hash"},
            {form->Button1, QAccessible::Button, "Get Code"},
            {form->CheckBox1, QAccessible::CheckBox, "All Caps"},
            {form->Button2, QAccessible::Button, "Clear"},
            {form->KeyBox, QAccessible::List, "Hash codes"},
            {form->Button3, QAccessible::Button, "Save"},
            {form.get(), QAccessible::Window, "Tavrenne"},
        };
        for (const Expected& control : controls) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control.widget);
            QVERIFY(iface != nullptr);
            QCOMPARE(iface->role(), control.role);
            QCOMPARE(iface->text(QAccessible::Name), control.name);
        }
    }

    void editBoxTextIsOneAttributeRun()
    {
        // The text has no attributes: at every offset its one run spans all
        // of it, which is how a screen reader learns where the text ends.
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(form->Edit1)->textInterface();
        QVERIFY(text != nullptr);
        for (const QString& typed : {QString("Edit1"), QString("printf"), QString("a"), QString()}) {
            form->Edit1->setText(typed);
            QCOMPARE(text->characterCount(), typed.size());
            QCOMPARE(text->text(0, text->characterCount()), typed);
            for (int offset = 0; offset <= typed.size(); ++offset) {
                int start = -1;
                int end = -1;
                QCOMPARE(text->attributes(offset, &start, &end), QString());
                QVERIFY2(start == 0 && end == typed.size(),
                         qPrintable(QString("%1 at %2: %3-%4").arg(typed).arg(offset).arg(start).arg(end)));
            }
        }
    }

    void editBoxTextFollowsTheEditBoxBothWays()
    {
        QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(form->Edit1);
        QAccessibleTextInterface* text = edit->textInterface();
        QAccessibleEditableTextInterface* editable = edit->editableTextInterface();
        QVERIFY(text != nullptr && editable != nullptr);
        QVERIFY(edit->state().editable && !edit->state().readOnly && edit->state().selectableText);

        edit->setText(QAccessible::Value, "abcd");
        QCOMPARE(form->Edit1->text(), QString("abcd"));
        QCOMPARE(edit->text(QAccessible::Value), QString("abcd"));
        QCOMPARE(edit->text(QAccessible::Name), QString("Text to hash"));

        text->setSelection(0, 1, 3);
        QCOMPARE(form->Edit1->selectedText(), QString("bc"));
        QCOMPARE(text->selectionCount(), 1);
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(1, 3));
        text->addSelection(0, 1);
        QCOMPARE(form->Edit1->selectedText(), QString("a"));
        text->removeSelection(0);
        QVERIFY(!form->Edit1->hasSelectedText());
        QCOMPARE(text->selectionCount(), 0);
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, 0));

        text->setCursorPosition(2);
        QCOMPARE(form->Edit1->cursorPosition(), 2);
        form->Edit1->setCursorPosition(3);
        QCOMPARE(text->cursorPosition(), 3);

        editable->insertText(1, "XY");
        QCOMPARE(form->Edit1->text(), QString("aXYbcd"));
        editable->deleteText(1, 3);
        QCOMPARE(form->Edit1->text(), QString("abcd"));
        editable->replaceText(0, 2, "_");
        QCOMPARE(form->Edit1->text(), QString("_cd"));

        form->Edit1->setReadOnly(true);
        QVERIFY(edit->state().readOnly && !edit->state().editable);
    }

    void editBoxCharactersAreWhereTheyAreShown()
    {
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(form->Edit1)->textInterface();
        const QRect box(form->Edit1->mapToGlobal(QPoint(0, 0)), form->Edit1->size());
        // A short text, and one long enough to scroll with the cursor at its
        // end: its last characters are shown, its first are not.
        for (const QString& typed : {QString("printf"), QString(200, QChar(u'm')) + "printf"}) {
            form->Edit1->setText(typed);
            form->Edit1->end(false);
            // The edit box scrolls its text as it paints it.
            form->Edit1->repaint();
            QCOMPARE(text->characterRect(-1), QRect());
            QCOMPARE(text->characterRect(int(typed.size())), QRect());
            QRect previous;
            for (int offset = int(typed.size()) - 6; offset < typed.size(); ++offset) {
                const QRect character = text->characterRect(offset);
                const QString context = QString("%1 of %2 characters: ").arg(offset).arg(typed.size());
                QVERIFY2(box.contains(character), qPrintable(context + "outside the edit box"));
                QVERIFY2(previous.isNull() || character.left() >= previous.right(),
                         qPrintable(context + "not after the one before"));
                const QPoint inside(character.left() + character.width() / 4, character.center().y());
                QVERIFY2(text->offsetAtPoint(inside) == offset, qPrintable(context + "another offset there"));
                previous = character;
            }
            QCOMPARE(box.contains(text->characterRect(0)), typed.size() < 10);
        }
    }

    void listItemsDescribeTheLines()
    {
        AddLines({"b", "a"});
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->KeyBox);
        QCOMPARE(list->childCount(), 2);
        QTest::mouseClick(form->KeyBox->viewport(), Qt::LeftButton, {}, CentreOfRow(1));
        QAccessibleInterface* second = list->child(1);
        QVERIFY(second != nullptr);
        QCOMPARE(second->role(), QAccessible::ListItem);
        QCOMPARE(second->text(QAccessible::Name), QString("b = $00000062"));
        QVERIFY(second->state().selected);
        QVERIFY(second->state().focused);
        QVERIFY(!list->child(0)->state().selected);
        QCOMPARE(list->indexOfChild(second), 1);
        QCOMPARE(list->childAt(second->rect().center().x(), second->rect().center().y()), second);
        // A new line moves the others down: each item moves with its line,
        // so that a client holding one still has that line.
        AddLines({"0"});
        QCOMPARE(list->childCount(), 3);
        QCOMPARE(list->child(1)->text(QAccessible::Name), QString("a = $00000061"));
        QCOMPARE(list->child(2), second);
        QCOMPARE(list->indexOfChild(second), 2);
        QCOMPARE(second->text(QAccessible::Name), QString("b = $00000062"));
        QCOMPARE(second->tableCellInterface()->rowIndex(), 2);
        QVERIFY(second->state().selected);
        QCOMPARE(list->child(0)->text(QAccessible::Name), QString("0 = $00000030"));
        QCOMPARE(list->child(3), nullptr);
    }

    void equalLinesHaveItemsOfTheirOwn()
    {
        // Each of the equal lines keeps its own item, the new one going
        // after them.
        AddLines({"dup", "dup", "z"});
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->KeyBox);
        QAccessibleInterface* first = list->child(0);
        QAccessibleInterface* second = list->child(1);
        QVERIFY(first != second);
        AddLines({"dup", "a"});
        QCOMPARE(list->indexOfChild(first), 1);
        QCOMPARE(list->indexOfChild(second), 2);
        QCOMPARE(list->child(1), first);
        QCOMPARE(list->child(2), second);
        QVERIFY(list->child(3) != first && list->child(3) != second);
        QCOMPARE(list->child(3)->text(QAccessible::Name), QString("dup = $00006BC0"));
    }

    void aClientReadingEveryLineHoldsOnlyTheLastItems()
    {
        // A client that reads every line of a long list (as the bridge's
        // GetChildren does) leaves only the items asked for last standing;
        // those still follow their lines.
        constexpr int lines = 10'000;
        checker.reset();
        for (int n = 0; n < lines; ++n) {
            form->KeyBox->Items().AddCodeLine(hashcodes::CodeLine("L" + std::to_string(100'000 + n)));
        }
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->KeyBox);
        std::vector<QAccessible::Id> ids;
        ids.reserve(lines);
        for (int row = 0; row < lines; ++row) {
            ids.push_back(QAccessible::uniqueId(list->child(row)));
        }
        const auto standing = std::count_if(ids.begin(), ids.end(),
                                            [](QAccessible::Id id) { return QAccessible::accessibleInterface(id); });
        QVERIFY2(standing >= 1000 && standing <= 5000, qPrintable(QString::number(standing)));
        QVERIFY(QAccessible::accessibleInterface(ids.front()) == nullptr);
        QAccessibleInterface* last = QAccessible::accessibleInterface(ids.back());
        QVERIFY(last != nullptr);
        QCOMPARE(list->child(lines - 1), last);
        // An ended item is described anew when asked for again.
        QAccessibleInterface* top = list->child(0);
        QCOMPARE(top->text(QAccessible::Name), QString::fromStdString(hashcodes::CodeLine("L100000")));
        AddLines({"0"});
        QCOMPARE(list->indexOfChild(last), lines);
        QCOMPARE(list->indexOfChild(top), 1);
        QCOMPARE(last->text(QAccessible::Name), QString::fromStdString(hashcodes::CodeLine("L109999")));
    }

    void anItemAskedForAgainStandsWhileOthersEnd()
    {
        // A client that comes back to one line while it reads all the others
        // (the line with the cursor, say) keeps that line's item: each time
        // it asks, the item is as recent as the last one read.
        constexpr int lines = 10'000;
        checker.reset();
        for (int n = 0; n < lines; ++n) {
            form->KeyBox->Items().AddCodeLine(hashcodes::CodeLine("L" + std::to_string(100'000 + n)));
        }
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->KeyBox);
        QAccessibleInterface* held = list->child(0);
        const QAccessible::Id heldId = QAccessible::uniqueId(held);
        const QAccessible::Id readOnce = QAccessible::uniqueId(list->child(1));
        for (int row = 2; row < lines; ++row) {
            list->child(row);
            if (row % 1000 == 0) {
                QCOMPARE(QAccessible::uniqueId(list->child(0)), heldId);
            }
        }
        QCOMPARE(QAccessible::accessibleInterface(heldId), held);
        QCOMPARE(QAccessible::uniqueId(list->child(0)), heldId);
        QCOMPARE(held->text(QAccessible::Name), QString::fromStdString(hashcodes::CodeLine("L100000")));
        QVERIFY(QAccessible::accessibleInterface(readOnce) == nullptr);
    }

    void itemsOfHugeLinesStandForThemAndReadOnlyTheirEnds()
    {
        // Lines of 4 MiB that differ in their last byte: the items a client
        // holds stand for their lines whatever else it asks, and follow
        // them as a line is added above; nothing it asks reads more of a
        // line than its ends, which a line of any length shares with a
        // short one. The middle of each line is made unreadable meanwhile.
        constexpr int lines = 10;
        constexpr std::size_t size = std::size_t{4} << 20;
        checker.reset();
        std::vector<QString> names;
        names.reserve(lines);
        for (int n = 0; n < lines; ++n) {
            const std::string text = std::string(size, 'x') + char('a' + n);
            form->KeyBox->Items().AddCodeLine(hashcodes::CodeLine(text));
            names.push_back(QString(64, u'x') + QChar(u'\u2026') + QString(63, u'x') + QChar(u'a' + n) +
                            QString(" [%1 characters]").arg(size + 1) +
                            QString::fromLatin1(hashcodes::SplitCodeLine(hashcodes::CodeLine(text)).code));
        }
        QCoreApplication::processEvents();
        std::vector<std::unique_ptr<UnreadableMiddle>> unreadable;
        unreadable.reserve(lines);
        for (int row = 0; row < lines; ++row) {
            unreadable.push_back(std::make_unique<UnreadableMiddle>(form->KeyBox->Items().line(row)));
        }
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->KeyBox);
        std::vector<QAccessibleInterface*> held;
        held.reserve(lines);
        for (int row = 0; row < lines; ++row) {
            held.push_back(list->child(row));
            QVERIFY(held.back() != nullptr);
            QCOMPARE(held.back()->text(QAccessible::Name), names[std::size_t(row)]);
        }
        AddLines({"0"});
        for (int row = 0; row < lines; ++row) {
            QAccessibleInterface* item = held[std::size_t(row)];
            QVERIFY(QAccessible::accessibleInterface(QAccessible::uniqueId(item)) == item);
            QVERIFY(item->isValid());
            QCOMPARE(item->text(QAccessible::Name), names[std::size_t(row)]);
            QCOMPARE(list->indexOfChild(item), row + 1);
            QCOMPARE(item->tableCellInterface()->rowIndex(), row + 1);
            QCOMPARE(list->child(row + 1), item);
            QCOMPARE(item->role(), QAccessible::ListItem);
            QVERIFY(!item->state().selected);
            QVERIFY(item->rect().isValid());
        }
        QCOMPARE(list->child(0)->text(QAccessible::Name), QString("0 = $00000030"));
    }

    void aLineHoldingNulIsNamedWithItsMarkAndCopiedAsItIs()
    {
        // The accessibility bus ends a text at its first NUL; the item's
        // name has the mark the row shows instead, and the whole code.
        const QString text = QString("ab") + QChar(u'\0') + "cd";
        form->Edit1->setText(text);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(form->KeyBox)->child(0);
        QVERIFY(item != nullptr);
        QCOMPARE(item->text(QAccessible::Name), QString("ab[NUL]cd = $00672694"));
        QTest::mouseClick(form->KeyBox->viewport(), Qt::LeftButton, {}, CentreOfRow(0));
        QTest::keyClick(form->KeyBox, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), text + " = $00672694");
    }

    void theCursorsLineIsTheListsFocus()
    {
        AddLines({"c", "a", "b"});
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->KeyBox);
        // Not in the list: its focus is not one of its lines.
        QVERIFY(list->focusChild() == nullptr || list->focusChild()->role() != QAccessible::ListItem);
        form->KeyBox->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), form->KeyBox);
        for (const auto& [key, row] : {std::pair{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Home, 0}}) {
            QTest::keyClick(form->KeyBox, key);
            QAccessibleInterface* focused = list->focusChild();
            QVERIFY(focused != nullptr);
            QCOMPARE(focused, list->child(row));
            QVERIFY(focused->state().focused);
            QVERIFY(focused->state().selected);
        }
    }

    void linesAreSelectedThroughTheTable()
    {
        AddLines({"c", "a", "b"});
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->KeyBox);
        QAccessibleTableInterface* table = list->tableInterface();
        QVERIFY(table != nullptr);
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->columnCount(), 1);
        QCOMPARE(table->cellAt(1, 0), list->child(1));
        QCOMPARE(table->cellAt(1, 1), nullptr);
        QCOMPARE(table->cellAt(3, 0), nullptr);
        QCOMPARE(table->cellAt(1, 0)->tableCellInterface()->rowIndex(), 1);
        QCOMPARE(table->cellAt(1, 0)->tableCellInterface()->table(), list);

        // Selecting a line through the table selects it in the list and puts
        // the cursor on it, one line at a time.
        QVERIFY(table->selectRow(2));
        QCOMPARE(table->selectedRows(), QList<int>{2});
        QCOMPARE(form->KeyBox->currentIndex().row(), 2);
        QVERIFY(table->selectRow(0));
        QCOMPARE(table->selectedRows(), QList<int>{0});
        QCOMPARE(table->selectedRowCount(), 1);
        QVERIFY(table->isRowSelected(0));
        QVERIFY(!table->isRowSelected(2));
        QCOMPARE(table->selectedCells(), QList<QAccessibleInterface*>{list->child(0)});
        QVERIFY(!table->selectRow(3));
        QVERIFY(!table->selectColumn(0));
        QVERIFY(!table->unselectRow(1));
        QVERIFY(table->unselectRow(0));
        QCOMPARE(table->selectedRows(), QList<int>{});

        // Each line toggles its own selection.
        QAccessibleActionInterface* toggle = list->child(1)->actionInterface();
        QVERIFY(toggle != nullptr);
        QCOMPARE(toggle->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
        toggle->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(table->selectedRows(), QList<int>{1});
        QVERIFY(list->child(1)->state().selected);
        QCOMPARE(form->KeyBox->selectionModel()->selectedRows().size(), 1);
        toggle->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(table->selectedRows(), QList<int>{});
        // What the table selected, Ctrl+C copies.
        list->child(2)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        form->KeyBox->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->KeyBox, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("c = $00000063"));
    }
};

QTEST_MAIN(AccessibleInterfacesTest)
#include "AccessibleInterfacesTest.moc"
