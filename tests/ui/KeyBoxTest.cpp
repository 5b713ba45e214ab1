// What KeyBox paints and where its cursor goes: the rows as they appear in
// the viewport, read from the pixels, not from the model.

#include "ui/HashTest.h"

#include "hashcodes/ElfHash.h"

#include "WindowDriver.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>

namespace {

// The viewport as painted, cut into rows of the list's line height.
class PaintedRows {
public:
    explicit PaintedRows(ui::TListBox& box)
        : image_(box.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32)),
          height_(box.fontMetrics().height()),
          base_(box.palette().color(QPalette::Base).rgb()),
          highlight_(box.palette().color(QPalette::Highlight).rgb())
    {
    }

    // Only the rows wholly inside the viewport.
    int Count() const { return image_.height() / height_; }
    QImage Row(int slot) const { return image_.copy(0, slot * height_, image_.width(), height_); }

    // Whether anything but the background is painted there: text, mostly.
    bool HasInk(int slot) const
    {
        return Any(slot, [this](QRgb pixel) { return pixel != base_; });
    }
    // Whether the row's background is the selection's: the style paints it
    // in the palette's highlight colour, or in shades near it.
    bool Highlighted(int slot) const
    {
        const auto near = [this](QRgb pixel) {
            return std::abs(qRed(pixel) - qRed(highlight_)) <= 16 &&
                   std::abs(qGreen(pixel) - qGreen(highlight_)) <= 16 &&
                   std::abs(qBlue(pixel) - qBlue(highlight_)) <= 16;
        };
        return 2 * Count(slot, near) > Count(slot, [](QRgb) { return true; });
    }

private:
    template <typename Test>
    bool Any(int slot, Test test) const
    {
        return Count(slot, test) > 0;
    }

    // How many of the row's pixels pass the test; rows are cut to the
    // viewport.
    template <typename Test>
    int Count(int slot, Test test) const
    {
        int count = 0;
        for (int y = slot * height_; y < std::min((slot + 1) * height_, image_.height()); ++y) {
            for (int x = 0; x < image_.width(); ++x) {
                count += test(image_.pixel(x, y)) ? 1 : 0;
            }
        }
        return count;
    }

    QImage image_;
    int height_;
    QRgb base_;
    QRgb highlight_;
};

QString Name(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "n%03d", n);
    return text;
}

// A way to open the list's menu with the mouse at a place in its viewport.
using MenuClick = std::function<void(TForm1&, const QPoint&)>;

}  // namespace

Q_DECLARE_METATYPE(MenuClick)

class KeyBoxTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    std::unique_ptr<QAbstractItemModelTester> checker;

    void AddLines(int count)
    {
        for (int n = 0; n < count; ++n) {
            form->Edit1->setText(Name(n));
            QTest::keyClick(form->Edit1, Qt::Key_Return);
        }
        QCOMPARE(form->KeyBox->model()->rowCount(), count);
    }

    // Rows wholly in view, from the viewport's height and the line height.
    int VisibleRows() const { return form->KeyBox->viewport()->height() / form->KeyBox->fontMetrics().height(); }

    int SelectedRow() const
    {
        const QModelIndexList rows = form->KeyBox->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() : -1;
    }

    int Top() const { return form->KeyBox->verticalScrollBar()->value(); }

    // Tabs into the list, which puts the cursor on the top line when it has
    // none.
    void EnterList()
    {
        form->Edit1->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), form->Edit1);
        form->KeyBox->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), form->KeyBox);
    }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        checker = ListChecker(*form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // With no window manager to activate it (X11 under Xvfb).
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup()
    {
        checker.reset();
        form.reset();
    }

    void paintsEachLineOnItsRow()
    {
        AddLines(4);
        QCoreApplication::processEvents();
        const PaintedRows painted(*form->KeyBox);
        QVERIFY(painted.Count() > 4);
        for (int slot = 0; slot < painted.Count(); ++slot) {
            QVERIFY2(painted.HasInk(slot) == (slot < 4), qPrintable(QString("row %1").arg(slot)));
        }
        // Each line looks like itself: four texts, four pictures.
        for (int a = 0; a < 4; ++a) {
            for (int b = a + 1; b < 4; ++b) {
                QVERIFY2(painted.Row(a) != painted.Row(b), qPrintable(QString("rows %1 and %2").arg(a).arg(b)));
            }
        }
    }

    void scrollingShowsTheLinesFurtherDown()
    {
        AddLines(40);
        QTRY_VERIFY(form->KeyBox->verticalScrollBar()->maximum() > 0);
        const int visible = VisibleRows();
        QCOMPARE(form->KeyBox->verticalScrollBar()->maximum(), 40 - visible);
        // Each line as painted at some place in the viewport, by its row.
        std::map<int, QImage> seen;
        const auto look = [&](const char* how) {
            QCoreApplication::processEvents();
            const PaintedRows painted(*form->KeyBox);
            for (int slot = 0; slot < visible; ++slot) {
                const int row = Top() + slot;
                QVERIFY2(painted.HasInk(slot), qPrintable(QString("%1: row %2 is blank").arg(how).arg(row)));
                const auto [known, added] = seen.emplace(row, painted.Row(slot));
                QVERIFY2(added || known->second == painted.Row(slot),
                         qPrintable(QString("%1: line %2 painted differently at another place").arg(how).arg(row)));
            }
        };
        look("at the top");
        QCOMPARE(Top(), 0);
        // One line down by the scroll bar, then by the wheel, then to the end.
        form->KeyBox->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(Top(), 1);
        look("one line down");
        const QPoint centre = form->KeyBox->viewport()->rect().center();
        QWheelEvent wheel(centre, form->KeyBox->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form->KeyBox->viewport(), &wheel);
        QVERIFY(Top() > 1);
        look("after the wheel");
        form->KeyBox->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        look("a page further");
        form->KeyBox->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        look("at the end");
        form->KeyBox->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        look("a page up from the end");
        // Every line was seen, and no two lines look alike.
        QCOMPARE(int(seen.size()), 40);
        for (auto a = seen.begin(); a != seen.end(); ++a) {
            for (auto b = std::next(a); b != seen.end(); ++b) {
                QVERIFY2(a->second != b->second, qPrintable(QString("lines %1 and %2").arg(a->first).arg(b->first)));
            }
        }
    }

    void navigationKeysMoveByLineAndByPage()
    {
        constexpr int lines = 40;
        struct Case {
            const char* name;
            QList<Qt::Key> keys;
            // The row after each key, for a page of v rows.
            std::function<QList<int>(int v)> rows;
        };
        // clang-format 14 and 19 lay out the lambdas of this table differently.
        // clang-format off
        const Case cases[] = {
            {"down, down, up", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, [](int) { return QList<int>{1, 2, 1}; }},
            {"page down, page down, page up", {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp},
             [](int v) { return QList<int>{v, 2 * v, v}; }},
            {"end, page up, page up", {Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageUp},
             [](int v) { return QList<int>{lines - 1, lines - 1 - v, lines - 1 - 2 * v}; }},
            {"home, up, end, down", {Qt::Key_Home, Qt::Key_Up, Qt::Key_End, Qt::Key_Down},
             [](int) { return QList<int>{0, 0, lines - 1, lines - 1}; }},
            {"page down on the last page", {Qt::Key_End, Qt::Key_Up, Qt::Key_PageDown},
             [](int) { return QList<int>{lines - 1, lines - 2, lines - 1}; }},
            {"page up on the first page", {Qt::Key_Down, Qt::Key_PageUp}, [](int) { return QList<int>{1, 0}; }},
        };
        // clang-format on
        AddLines(lines);
        const int visible = VisibleRows();
        QVERIFY(visible > 2 && 3 * visible < lines);
        for (const Case& c : cases) {
            form->KeyBox->selectionModel()->clear();
            EnterList();
            const QList<int> expected = c.rows(visible);
            for (int step = 0; step < c.keys.size(); ++step) {
                const QString context = QString("%1, key %2").arg(c.name).arg(step + 1);
                QTest::keyClick(form->KeyBox, c.keys[step]);
                QVERIFY2(SelectedRow() == expected[step],
                         qPrintable(context + QString(": row %1 selected").arg(SelectedRow())));
                QCOMPARE(form->KeyBox->currentIndex().row(), expected[step]);
                // The selected line is in view, painted highlighted, alone.
                QCoreApplication::processEvents();
                const PaintedRows painted(*form->KeyBox);
                const int slot = expected[step] - Top();
                QVERIFY2(slot >= 0 && slot < visible, qPrintable(context + ": the selected line is out of view"));
                for (int other = 0; other < visible; ++other) {
                    QVERIFY2(painted.Highlighted(other) == (other == slot), qPrintable(context));
                }
            }
        }
    }

    void deepListWithATallFont()
    {
        // Two million lines of a font so tall that the rows above the last
        // page span more pixels than int holds.
        constexpr int lines = 2'000'000;
        QFont font = form->KeyBox->font();
        font.setPixelSize(1000);
        form->KeyBox->setFont(font);
        const int rowHeight = form->KeyBox->fontMetrics().height();
        QVERIFY(qint64(rowHeight) * lines > std::numeric_limits<int>::max());
        // Filled with the view looking away, as no view needs each line.
        checker.reset();
        ui::CodeListModel& items = form->KeyBox->Items();
        form->KeyBox->setModel(nullptr);
        for (int n = 0; n < lines; ++n) {
            char text[16];
            std::snprintf(text, sizeof text, "L%07d", n);
            items.AddCodeLine(text);
        }
        form->KeyBox->setModel(&items);
        QCoreApplication::processEvents();
        EnterList();

        QTest::keyClick(form->KeyBox, Qt::Key_End);
        QCOMPARE(SelectedRow(), lines - 1);
        QTest::keyClick(form->KeyBox, Qt::Key_PageUp);
        const int pageUp = SelectedRow();
        QVERIFY(pageUp < lines - 1);
        QCOMPARE(Top(), pageUp);
        QCoreApplication::processEvents();
        QVERIFY(PaintedRows(*form->KeyBox).HasInk(0));
        // A click selects the line under the pointer, far down.
        form->KeyBox->scrollTo(form->KeyBox->model()->index(lines - 100, 0), QAbstractItemView::PositionAtTop);
        QCOMPARE(Top(), lines - 100);
        QTest::mouseClick(form->KeyBox->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
        QCOMPARE(SelectedRow(), lines - 100);
        QCOMPARE(form->KeyBox->visualRect(form->KeyBox->currentIndex()).top(), 0);
        QTest::keyClick(form->KeyBox, Qt::Key_Down);
        QCOMPARE(SelectedRow(), lines - 99);
        QCOMPARE(Top(), lines - 99);
        QCoreApplication::processEvents();
        const PaintedRows painted(*form->KeyBox);
        QVERIFY(painted.HasInk(0));
        QVERIFY(painted.Highlighted(0));
        // The rows far from the viewport lie just outside it.
        const QRect first = form->KeyBox->visualRect(form->KeyBox->model()->index(0, 0));
        const QRect last = form->KeyBox->visualRect(form->KeyBox->model()->index(lines - 1, 0));
        QVERIFY(first.bottom() < 0);
        QVERIFY(last.top() > form->KeyBox->viewport()->height());
        QTest::keyClick(form->KeyBox, Qt::Key_Home);
        QCOMPARE(Top(), 0);
    }

    void aNavigationKeySelectsTheLineItLandsOn_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row");
        for (const int key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown}) {
            const QString name = QKeySequence(key).toString();
            QTest::addRow("one line, %s", qPrintable(name)) << 1 << key << 0;
        }
        QTest::newRow("three lines, Home on the top one") << 3 << int(Qt::Key_Home) << 0;
        QTest::newRow("three lines, Up on the top one") << 3 << int(Qt::Key_Up) << 0;
        QTest::newRow("three lines, End") << 3 << int(Qt::Key_End) << 2;
    }

    void aNavigationKeySelectsTheLineItLandsOn()
    {
        QFETCH(int, lines);
        QFETCH(int, key);
        QFETCH(int, row);
        AddLines(lines);
        QGuiApplication::clipboard()->setText("untouched");
        EnterList();
        // Entering puts the cursor on the top line and selects it; with the
        // selection cleared, a navigation key selects again.
        QCOMPARE(form->KeyBox->currentIndex().row(), 0);
        QCOMPARE(SelectedRow(), 0);
        form->KeyBox->selectionModel()->clearSelection();
        QCOMPARE(SelectedRow(), -1);
        QTest::keyClick(form->KeyBox, Qt::Key(key));
        QCOMPARE(SelectedRow(), row);
        QTest::keyClick(form->KeyBox, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString::fromStdString(hashcodes::CodeLine(Name(row).toStdString())));
        QCoreApplication::processEvents();
        QVERIFY(PaintedRows(*form->KeyBox).Highlighted(row));
    }

    void typeAheadLandsOnTheNextLineStartingWithWhatWasTyped()
    {
        // Rows: 0 _start, 1 ABC, 2 abc, 3 abd, 4 apple, 5 b, 6 Banana, 7 bb,
        // 8 bbb, 9 c, 10 ee1, 11 ee2, 12 E acute, 13 e acute; each followed by
        // its code.
        for (const char* text :
             {"abd", "apple", "b", "Banana", "bb", "bbb", "c", "_start", "abc", "ABC", "ee2", "ee1", "é", "É"}) {
            form->KeyBox->Items().AddCodeLine(hashcodes::CodeLine(text));
        }
        struct Step {
            const char* keys;  // typed one after another, quickly
            bool afterPause;   // longer than the toolkit's typing interval
            int row;           // where the cursor is after the last key
        };
        struct Case {
            const char* what;
            QList<Step> steps;
            // Whether a stock list view lands on the same lines: it folds
            // the case of every letter, not only of ASCII ones.
            bool asStock = true;
        };
        const Case cases[] = {
            {"a letter goes to the first line starting with it", {{"a", true, 1}}},
            {"case ignored", {{"B", true, 5}, {"c", true, 9}}},
            {"keys typed quickly add up", {{"ab", true, 1}, {"d", false, 3}}},
            {"ties: the first of the lines equal but for case", {{"abc", true, 1}}},
            {"the same key again: the next line starting with it",
             {{"b", true, 5}, {"b", false, 7}, {"b", false, 8}, {"b", false, 8}}},
            {"the same key again leaves the line it is on", {{"e", true, 10}, {"e", false, 11}}},
            {"a typed text longer than the lines it extends matches none", {{"abcd", true, 1}, {"bbbb", true, 8}}},
            {"no match leaves the cursor", {{"c", true, 9}, {"x", true, 9}, {"q", true, 9}}},
            {"after a pause, a new search from the line after the cursor",
             {{"a", true, 1}, {"a", true, 2}, {"a", true, 3}, {"a", true, 4}, {"a", true, 1}}},
            {"after a pause, a new text", {{"b", true, 5}, {"a", true, 1}}},
            {"round past the last line to the top", {{"c", true, 9}, {"_", true, 0}}},
            {"the code after the text is part of the line", {{"c = $", true, 9}, {"c = $0", false, 9}}},
            {"only ASCII letters ignore case", {{"é", true, 13}, {"É", true, 12}}, false},
        };
        QListWidget stock;
        stock.addItems(ShownLines(*form));
        const auto row = [](const QAbstractItemView& view) { return view.currentIndex().row(); };
        for (const Case& c : cases) {
            for (QAbstractItemView* view :
                 {static_cast<QAbstractItemView*>(form->KeyBox), static_cast<QAbstractItemView*>(&stock)}) {
                view->selectionModel()->clear();
            }
            for (const Step& step : c.steps) {
                QApplication::setKeyboardInputInterval(step.afterPause ? 1 : 60'000);
                if (step.afterPause) {
                    QTest::qWait(20);
                }
                const QString keys = QString::fromUtf8(step.keys);
                for (const QChar key : keys) {
                    TypeInto(form->KeyBox, key);
                    TypeInto(&stock, key);
                    QApplication::setKeyboardInputInterval(60'000);
                }
                const QString context = QString("%1, after \"%2\"").arg(c.what, keys);
                QVERIFY2(row(*form->KeyBox) == step.row,
                         qPrintable(context + QString(": on row %1, not %2").arg(row(*form->KeyBox)).arg(step.row)));
                QVERIFY2(SelectedRow() == step.row, qPrintable(context + ": the line is not selected"));
                if (c.asStock) {
                    QVERIFY2(row(stock) == step.row,
                             qPrintable(context + QString(": a stock list is on row %1").arg(row(stock))));
                }
            }
        }
    }

    void typeAheadInAnEmptyListDoesNothing()
    {
        EnterList();
        TypeInto(form->KeyBox, "a");
        QVERIFY(!form->KeyBox->currentIndex().isValid());
        QCOMPARE(SelectedRow(), -1);
    }

    void onlyTheMenusKeysOpenTheMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        // F10 alone is the menu bar's key on desktops; the list's menu opens
        // on Shift+F10.
        QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+F10") << int(Qt::Key_F10) << int(Qt::ControlModifier) << false;
        QTest::newRow("Shift+F9") << int(Qt::Key_F9) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
    }

    void onlyTheMenusKeysOpenTheMenu()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        AddLines(2);
        EnterList();
        QCOMPARE(KeyOpensAMenu(*form, Qt::Key(key), Qt::KeyboardModifiers(modifiers)), opens);
        QCOMPARE(QApplication::focusWidget(), form->KeyBox);
    }

    void aRightClickSelectsTheLineItOpensTheMenuOn_data()
    {
        using Way = MenuClick;
        QTest::addColumn<Way>("click");
        // The button pressed in the window, which the toolkit follows with
        // the menu's event; and the menu's event alone, as a touch held down
        // or a pen's button brings it.
        QTest::newRow("the right button") << Way([](TForm1& form, const QPoint& at) {
            QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, form.KeyBox->viewport()->mapTo(&form, at));
        });
        QTest::newRow("the menu's event alone") << Way([](TForm1& form, const QPoint& at) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, form.KeyBox->viewport()->mapToGlobal(at));
            QApplication::sendEvent(form.KeyBox->viewport(), &event);
        });
    }

    void aRightClickSelectsTheLineItOpensTheMenuOn()
    {
        QFETCH(MenuClick, click);
        AddLines(3);
        const auto centre = [this](int row) {
            return form->KeyBox->visualRect(form->KeyBox->model()->index(row, 0)).center();
        };
        QTest::mouseClick(form->KeyBox->viewport(), Qt::LeftButton, {}, centre(2));
        QCOMPARE(SelectedRow(), 2);
        QGuiApplication::clipboard()->setText("untouched");
        bool usable = false;
        OnMenu("&Copy", &usable);
        click(*form, centre(0));
        QTRY_VERIFY(usable);
        // One line selected, the one clicked, and it is what Copy copied.
        QCOMPARE(form->KeyBox->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(SelectedRow(), 0);
        QCOMPARE(form->KeyBox->currentIndex().row(), 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(hashcodes::CodeLine("n000")));
    }
};

QTEST_MAIN(KeyBoxTest)
#include "KeyBoxTest.moc"
