// The main window driven as a person would: keys and clicks on the real
// widgets, the real save dialog and error box.

#include "ui/ErrorBox.h"
#include "ui/HashTest.h"

#include "WindowDriver.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteFileBytes;

namespace {

// The columns and rows of an image that hold anything but the background,
// its most common colour.
QRect Inked(const QImage& image, QRgb background)
{
    // Starts as a null rectangle, which a union ignores, so the first differing pixel sets the
    // rectangle and later ones stretch it. With no differing pixel it stays null, and the caller
    // must test isEmpty() before cutting with it.
    QRect inked;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background) {
                inked |= QRect(x, y, 1, 1);
            }
        }
    }
    return inked;
}

// Counts each colour in a hash and takes the entry with the highest count. The image must have at
// least one pixel: with none, the search would return the end iterator and reading its colour
// would be undefined. Between equal counts the hash's own order decides.
QRgb MostCommon(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    return std::max_element(counts.constKeyValueBegin(), counts.constKeyValueEnd(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// Where the pattern is found in the image pixel for pixel.
QList<QPoint> Found(const QImage& pattern, const QImage& image)
{
    // Tries each offset at which the pattern still fits: a pattern 3 wide in an image 5 wide is
    // tried at left 0, 1 and 2. A pattern larger than the image runs no loop and gives an empty
    // list. Both images must have the same pixel format for == to hold, which is why the caller
    // works in RGB32 throughout.
    QList<QPoint> found;
    for (int top = 0; top + pattern.height() <= image.height(); ++top) {
        for (int left = 0; left + pattern.width() <= image.width(); ++left) {
            if (image.copy(left, top, pattern.width(), pattern.height()) == pattern) {
                found.append(QPoint(left, top));
            }
        }
    }
    return found;
}

// Where the check box's caption is among what it draws: the caption as its
// style writes it alone, centred in a room as high as the check box, found
// pixel for pixel. Styles place it right to left either at the right end of
// its room or at a whole pixel, whose glyphs differ where the caption's width
// is not whole: it is written either way. Each place found, with the size of
// the caption's ink, and where its ink stands in that room.
struct CaptionPlace {
    QRect ink;
    int topInRoom;
};

// Where the check box's box is drawn: all of its drawing before the
// caption's ink in the reading direction.
QRect BeforeCaption(const QRect& captionInk, const QSize& drawn, Qt::LayoutDirection direction)
{
    return direction == Qt::LeftToRight
               ? QRect(0, 0, captionInk.left(), drawn.height())
               : QRect(captionInk.right() + 1, 0, drawn.width() - captionInk.right() - 1, drawn.height());
}

QList<CaptionPlace> CaptionsFound(const QCheckBox* box, const QImage& drawn, QRgb background)
{
    QList<CaptionPlace> found;
    for (const Qt::LayoutDirection written : {Qt::LeftToRight, Qt::RightToLeft}) {
        QImage alone(200, box->height(), QImage::Format_RGB32);
        alone.fill(background);
        {
            QPainter painter(&alone);
            painter.setFont(box->font());
            QStyleOptionButton option;
            option.initFrom(box);
            option.direction = written;
            option.text = box->text();
            option.rect = QRect(8, 0, 184, box->height());
            box->style()->drawControl(QStyle::CE_CheckBoxLabel, &option, &painter, box);
        }
        const QRect ink = Inked(alone, background);
        if (ink.isEmpty()) {
            continue;
        }
        for (const QPoint& at : Found(alone.copy(ink), drawn)) {
            if (std::none_of(found.begin(), found.end(),
                             [&at](const CaptionPlace& place) { return place.ink.topLeft() == at; })) {
                found.append({QRect(at, ink.size()), ink.top()});
            }
        }
    }
    return found;
}

// The application in a style and a layout direction while it lives, and in
// its usual style, left to right, afterwards.
class StyleScope {
public:
    StyleScope(QStyle* style, Qt::LayoutDirection direction) : usual_(QApplication::style()->name())
    {
        QApplication::setStyle(style);
        QApplication::setLayoutDirection(direction);
        QCoreApplication::processEvents();
    }
    StyleScope(const StyleScope&) = delete;
    StyleScope& operator=(const StyleScope&) = delete;
    ~StyleScope()
    {
        QApplication::setStyle(usual_);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

private:
    QString usual_;
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    // Declared after the form, so that it is also destroyed before it if cleanup() has not run.
    std::unique_ptr<QAbstractItemModelTester> checker;

    void Type(const QString& text) { TypeInto(form->Edit1, text); }
    // The key goes to the edit box itself, whichever control has the focus, so tests can add lines
    // after clicking elsewhere.
    void Enter() { QTest::keyClick(form->Edit1, Qt::Key_Return); }

    // Runs act on the save dialog once it is open. The driver is the caller's, so that act can
    // register a handler for a further dialog, as failedSaveShowsTheErrorAndKeepsTheList does for
    // the error box.
    void Save(std::function<void(QFileDialog*)> act, ModalDriver& driver)
    {
        SaveThroughDialog(*form, driver, std::move(act));
    }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        // Attached before the window is shown, so list changes made from then on, during
        // activation too, are under the checker's eye.
        checker = ListChecker(*form);
        form->show();
        // The application has no focus widget until one of its windows is active, and the tests
        // read the focus and send keys by it.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup()
    {
        // The checker was made from the form, so it goes first.
        checker.reset();
        form.reset();
    }

    void startsWithTheInitialTextSelectedAndFocused()
    {
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        QCOMPARE(form->Edit1->text(), QString("Edit1"));
        QCOMPARE(form->Edit1->selectedText(), QString("Edit1"));
        QVERIFY(!form->CheckBox1->isChecked());
        QCOMPARE(form->KeyBox->model()->rowCount(), 0);
        QCOMPARE(form->SaveDialog1.Filter, QString("Text files (*.txt)|*.TXT"));
        QCOMPARE(form->SaveDialog1.FileName, QString("Hashcodes.txt"));
        // The first key typed replaces the selected initial text.
        Type("abc");
        QCOMPARE(form->Edit1->text(), QString("abc"));
    }

    // The expected code can be worked out by hand: the code so far times 16, plus the next
    // character. For "Edit1": $45, $4B4, $4BA9, $4BB04, $4BB071. The other short texts in these
    // tests follow the same sum.
    void getCodeOnTheInitialText()
    {
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(ShownLines(*form), QStringList{"Edit1 = $004BB071"});
    }

    // The typed text and the line it must give, for both ways of asking for the code.
    void enterAndClickDoTheSame_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<bool>("allCaps");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("listed");
        // $61 for a, then $610 + $62 = $672, then $6720 + $63 = $6783.
        QTest::newRow("enter, as typed") << true << false << "abc"
                                         << "abc = $00006783";
        QTest::newRow("click, as typed") << false << false << "abc"
                                         << "abc = $00006783";
        QTest::newRow("enter, all caps") << true << true << "abc"
                                         << "ABC = $00004563";
        QTest::newRow("click, all caps") << false << true << "abc"
                                         << "ABC = $00004563";
        // Only the ASCII letters become capitals; the accented one stays small. It enters the code
        // as its two UTF-8 bytes: CAF gives $4756, then $47560 + $C3 = $47623 and $476230 + $A9 =
        // $4762D9.
        QTest::newRow("all caps keeps non-ASCII")
            << true << true << QString::fromUtf8("caf\xC3\xA9") << QString::fromUtf8("CAF\xC3\xA9 = $004762D9");
        // The listed line has two spaces before the equals sign: the typed one and the
        // separator's. Both typed spaces count in the code: $20, $261, $2630.
        QTest::newRow("spaces kept") << false << false << " a "
                                     << " a  = $00002630";
        // An empty box is no special case: it still adds a line, with nothing before the separator
        // and a code of zero.
        QTest::newRow("empty text") << true << false << ""
                                    << " = $00000000";
    }

    void enterAndClickDoTheSame()
    {
        QFETCH(bool, byEnter);
        QFETCH(bool, allCaps);
        QFETCH(QString, typed);
        QFETCH(QString, listed);
        // The box is ticked with a real click, then the focus is handed back to the edit box,
        // where the user would go on typing.
        if (allCaps) {
            QTest::mouseClick(form->CheckBox1, Qt::LeftButton);
            QVERIFY(form->CheckBox1->isChecked());
            form->Edit1->setFocus(Qt::TabFocusReason);
        }
        // The edit box as it stood when the line went in: All Caps shows
        // the capitals in the edit box first.
        QString editWhenListed;
        // rowsInserted is emitted while the line is being added, so the lambda sees the edit box
        // before it is emptied. It writes to a local variable, so no line may be added to this
        // list after the function returns.
        connect(form->KeyBox->model(), &QAbstractItemModel::rowsInserted, this,
                [&] { editWhenListed = form->Edit1->text(); });
        // Emptied by keys before typing. Typing alone would replace the selected "Edit1" in the
        // other rows, but in the row with the empty text no key is typed and "Edit1" would be
        // hashed instead.
        form->Edit1->selectAll();
        QTest::keyClick(form->Edit1, Qt::Key_Backspace);
        Type(typed);
        if (byEnter) {
            Enter();
        } else {
            QTest::mouseClick(form->Button1, Qt::LeftButton);
        }
        QCOMPARE(ShownLines(*form), QStringList{listed});
        // Dropping the eight hex digits leaves the text and its separator: "ABC = $00004563"
        // becomes "ABC = $". This shows that the edit box held "ABC", not "abc", when the line
        // went in.
        QCOMPARE(editWhenListed + " = $", listed.left(listed.size() - 8));
        // After either way the box is empty and has the focus, ready for the next text, even when
        // the mouse was on Get Code.
        QCOMPARE(form->Edit1->text(), QString());
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
    }

    // The order ignores case, so "apple" stands before "b" and "Banana" after it, with the
    // underscore ahead of the letters. Lines that differ only in case put the capitals first,
    // whatever the order of entry: savesUnderTheTypedNameAndOffersItNextTime enters "abc" before
    // "ABC" and finds them the other way round.
    void linesAreSortedAndDuplicatesStandTogether()
    {
        for (const char* text : {"b", "Banana", "apple", "b", "_x", "ABC", "abc"}) {
            form->Edit1->setText(text);
            Enter();
        }
        QCOMPARE(ShownLines(*form),
                 (QStringList{"_x = $00000668", "ABC = $00004563", "abc = $00006783", "apple = $00687725",
                              "b = $00000062", "b = $00000062", "Banana = $04884841"}));
    }

    void enterOnAFocusedButtonClicksOnlyThatButton()
    {
        form->Edit1->setText("x");
        QTest::keyClick(form->Edit1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Button1);
        // If the key reached the edit box's handling as well, a second line would appear, " =
        // $00000000", because the first Get Code has already emptied the box. Exactly one line
        // shows that it did not.
        QTest::keyClick(form->Button1, Qt::Key_Return);
        QCOMPARE(ShownLines(*form), QStringList{"x = $00000078"});
        // Escape clicks nothing, anywhere.
        QTest::keyClick(form->Edit1, Qt::Key_Escape);
        // Sent to Clear directly: had Escape clicked it, the list would now be empty.
        QTest::keyClick(form->Button2, Qt::Key_Escape);
        QCOMPARE(ShownLines(*form).size(), 1);
        // Tab through the check box to Clear; Enter there clears.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Get Code had put the focus back in the edit box, so one Tab leads to Get Code again.
        QCOMPARE(QApplication::focusWidget(), form->Button1);
        QTest::keyClick(form->Button1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->CheckBox1);
        QTest::keyClick(form->CheckBox1, Qt::Key_Space);
        QVERIFY(form->CheckBox1->isChecked());
        QTest::keyClick(form->CheckBox1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->Button2);
        // Key_Enter is the numeric keypad's key, where Key_Return above is the main one; both must
        // click the focused button.
        QTest::keyClick(form->Button2, Qt::Key_Enter);
        QCOMPARE(ShownLines(*form), QStringList{});
        // Back in the edit box, Enter is Get Code and clicks no button.
        QTest::keyClick(form->Button2, Qt::Key_Backtab);
        QTest::keyClick(form->CheckBox1, Qt::Key_Backtab);
        QTest::keyClick(form->Button1, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        form->Edit1->setText("y");
        Enter();
        // All Caps is still ticked from the Space above, so "y" is listed as "Y", with the code
        // $59.
        QCOMPARE(ShownLines(*form), QStringList{"Y = $00000059"});
    }

    void clearEmptiesWithoutAQuestion()
    {
        ModalDriver driver;
        bool asked = false;
        // A question would be modal and stop the test, so the handler rejects it and notes that it
        // came. It stands ready before the first click, to cover the empty list too.
        driver.OnNext<QDialog>([&](QDialog* dialog) {
            asked = true;
            dialog->reject();
        });
        QTest::mouseClick(form->Button2, Qt::LeftButton);  // on an empty list
        for (const char* text : {"one", "two"}) {
            form->Edit1->setText(text);
            Enter();
        }
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QCOMPARE(ShownLines(*form), QStringList{});
        // Clear keeps the focus, unlike Get Code, which gives it to the edit box.
        QCOMPARE(QApplication::focusWidget(), form->Button2);
        // Leaves the event loop time to bring up a dialog that was only queued by the click.
        QTest::qWait(50);
        QVERIFY(!asked);
    }

    void savesUnderTheTypedNameAndOffersItNextTime()
    {
        TemporaryFolder folder;
        for (const char* text : {"abc", "ABC", "abc"}) {
            form->Edit1->setText(text);
            Enter();
        }
        // A name without an extension, to show that it is used as typed and no ".txt" is added.
        const QString path = InFolder(folder, "codes");
        ModalDriver driver;
        QString offered;
        Save(
            [&](QFileDialog* dialog) {
                // Read before the new name is typed over it.
                offered = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
                TypeAndConfirm(dialog, path);
            },
            driver);
        QCOMPARE(offered, QString("Hashcodes.txt"));
        // The file holds the list in its shown order, duplicates included, each line ended by CR
        // LF, the last one too.
        QCOMPARE(QString::fromStdString(ReadFileBytes(folder.Path() / "codes")),
                 QString("ABC = $00004563\r\nabc = $00006783\r\nabc = $00006783\r\n"));
        QVERIFY(!fs::exists(folder.Path() / "codes.txt"));
        QCOMPARE(form->SaveDialog1.FileName, path);
        // The focus returns only when the window is active again after the dialog, which may take
        // a few turns of the event loop, so this is retried.
        QTRY_COMPARE(QApplication::focusWidget(), form->Button3);

        // The second run offers the full path confirmed the first time;
        // cancelling it writes nothing and keeps that name.
        fs::remove(folder.Path() / "codes");
        QStringList offeredAgain;
        Save(
            [&](QFileDialog* dialog) {
                // selectedFiles() gives absolute paths, so the folder is checked along with the
                // name.
                offeredAgain = dialog->selectedFiles();
                Cancel(dialog);
            },
            driver);
        QCOMPARE(offeredAgain, QStringList{path});
        QVERIFY(!fs::exists(folder.Path() / "codes"));
        QCOMPARE(form->SaveDialog1.FileName, path);
        QCOMPARE(ShownLines(*form).size(), 3);
        QTRY_COMPARE(QApplication::focusWidget(), form->Button3);
    }

    void replacesAnExistingFileWithoutAQuestion()
    {
        TemporaryFolder folder;
        // Much longer than the 15 bytes that replace it, so a file written over without being cut
        // short would still end in old bytes and fail the comparison.
        WriteFileBytes(folder.Path() / "old.txt", std::string(4096, 'o'));
        form->Edit1->setText("A");
        Enter();
        ModalDriver driver;
        Save([&](QFileDialog* dialog) { TypeAndConfirm(dialog, InFolder(folder, "old.txt")); }, driver);
        // An overwrite question would have left the dialog open.
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(ReadFileBytes(folder.Path() / "old.txt"), std::string("A = $00000041\r\n"));
    }

    void dialogListsTheFilesItsFilterNamesWhateverTheirCase_data()
    {
        // A null filter is the form's own. Each entry of the dialog's file
        // types with the files it lists, sorted.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QList<QStringList>>("listed");
        // In the order QStringList::sort gives, which compares character codes: capitals come
        // before small letters.
        const QStringList all{"LOUD.TXT", "NAMES.LST", "codes.txt", "other.dat"};
        // The form's pattern is written *.TXT, yet it must list codes.txt as well as LOUD.TXT.
        QTest::newRow("the form's") << QString() << QStringList{"Text files (*.txt)"}
                                    << QList<QStringList>{{"LOUD.TXT", "codes.txt"}};
        // The filter string alternates descriptions and patterns, separated by bars, with a
        // semicolon between the patterns of one entry. This one makes two entries: "Code" for two
        // patterns, which leaves out other.dat, and "All" for everything.
        QTest::newRow("two entries, the first of two patterns")
            << "Code|*.txt;*.lst|All|*" << QStringList{"Code", "All"}
            << QList<QStringList>{{"LOUD.TXT", "NAMES.LST", "codes.txt"}, all};
        QTest::newRow("none: the toolkit's own entry") << "" << QStringList{"All Files"} << QList<QStringList>{all};
    }

    void dialogListsTheFilesItsFilterNamesWhateverTheirCase()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, entries);
        QFETCH(QList<QStringList>, listed);
        TemporaryFolder folder;
        for (const char* name : {"codes.txt", "LOUD.TXT", "NAMES.LST", "other.dat"}) {
            WriteFileBytes(folder.Path() / name, "");
        }
        // Only a null filter leaves the form's own in place; an empty one is set like any other.
        if (!filter.isNull()) {
            form->SaveDialog1.Filter = filter;
        }
        // The folder part of the name makes the dialog open on the test's files. Nothing is
        // written there, as the dialog is cancelled.
        form->SaveDialog1.FileName = InFolder(folder, "Hashcodes.txt");
        ModalDriver driver;
        QStringList shown;
        QList<QStringList> found;
        Save(
            [&](QFileDialog* dialog) {
                auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
                auto* view = dialog->findChild<QListView*>("listView");
                // Reads the rows below the view's root index, which is the folder on show; the
                // model's top level is not that folder.
                const auto files = [view] {
                    QStringList names;
                    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                        names.append(view->model()->index(row, 0, view->rootIndex()).data().toString());
                    }
                    names.sort();
                    return names;
                };
                // Each entry in turn, as the arrow keys pick them; the folder
                // is read in the background.
                for (int entry = 0; entry < types->count(); ++entry) {
                    // The first entry is already chosen when the dialog opens, so it is checked
                    // without a key press.
                    if (entry > 0) {
                        QTest::keyClick(types, Qt::Key_Down);
                    }
                    shown.append(types->currentText());
                    // value() gives an empty list past the end, so a dialog with more entries than
                    // expected fails a comparison instead of reading out of range.
                    const QStringList expected = listed.value(entry);
                    QTRY_COMPARE_WITH_TIMEOUT(files(), expected, 5000);
                    found.append(files());
                }
                Cancel(dialog);
            },
            driver);
        QCOMPARE(shown, entries);
        QCOMPARE(found, listed);
    }

    void failedSaveShowsTheErrorAndKeepsTheList()
    {
        TemporaryFolder folder;
        form->Edit1->setText("kept");
        Enter();
        // The folder "missing" does not exist, so the file can't be created.
        const QString path = InFolder(folder, "missing/codes.txt");
        ModalDriver driver;
        QString text;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Only counted after the box has closed. The buttons belong to the box, so these pointers
        // must not be followed then.
        QList<QAbstractButton*> buttons;
        Save(
            [&](QFileDialog* dialog) {
                // Registered before the name is confirmed: the error box is opened by the code
                // that runs as soon as the dialog closes, and it blocks until something answers
                // it.
                driver.OnNext<QMessageBox>([&](QMessageBox* box) {
                    text = box->text();
                    title = box->windowTitle();
                    icon = box->icon();
                    buttons = box->buttons();
                    QVERIFY(box->isModal());
                    ClickOk(box);
                });
                TypeAndConfirm(dialog, path);
            },
            driver);
        // Checked first, since without the box the text, title and icon would still hold their
        // starting values.
        QVERIFY(!driver.Missed());
        QCOMPARE(text, "Cannot create file \"" + path + "\". No such file or directory.");
        // The executable of this test is TavrenneWindow.tests.
        QCOMPARE(title, QString("Tavrennewindow"));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons.size(), 1);
        // A failed save leaves the list as it was, so the user can try another name.
        QCOMPARE(ShownLines(*form), QStringList{"kept = $00071C74"});
        QTRY_COMPARE(QApplication::focusWidget(), form->Button3);
        // The program goes on: the next Get Code works.
        form->Edit1->setText("A");
        Enter();
        QCOMPARE(ShownLines(*form).size(), 2);
    }

    void whatAHandlerLetsThroughReachesTheErrorBox_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        // The error is thrown without a final full stop and the box adds one. "bad things!" below
        // already ends in a mark and gets none.
        QTest::newRow("the library's error") << 0 << "Cannot create file \"/x\". Is a directory.";
        QTest::newRow("out of memory") << 1 << "Out of memory.";
        QTest::newRow("any other exception") << 2 << "bad things!";
        // A file name is whatever the user typed, markup included: it is
        // shown as typed, not rendered.
        QTest::newRow("markup in a file name") << 3 << "Cannot create file \"/<b>x</b> &amp; <i>y\". Is a directory.";
    }

    void whatAHandlerLetsThroughReachesTheErrorBox()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        ModalDriver driver;
        QString text;
        // The box's text() returns the string it was given, however it is displayed. What the
        // label reads out tells the difference: rendered as rich text, "<b>x</b> &amp;" would read
        // "x &".
        QString read;
        driver.OnNext<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            // What the box's label shows, as a screen reader reads it.
            if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
                read = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
            }
            box->accept();
        });
        // reportingErrors wraps the function and returns something to call, and the exception is
        // thrown inside that call. It must end there, in the box; if it came through, the lines
        // below would not run. Kind 2 has no case of its own and takes the default.
        ui::reportingErrors([kind] {
            switch (kind) {
            case 0:
                throw hashcodes::Error("Cannot create file \"/x\". Is a directory");
            case 1:
                throw std::bad_alloc();
            case 3:
                throw hashcodes::Error("Cannot create file \"/<b>x</b> &amp; <i>y\". Is a directory");
            default:
                throw std::runtime_error("bad things!");
            }
        })();
        QVERIFY(!driver.Missed());
        QCOMPARE(text, shown);
        // This also fails if the label was not found, as nothing has then been read.
        QCOMPARE(read, shown);
        // The program goes on.
        form->Edit1->setText("a");
        Enter();
        QCOMPARE(ShownLines(*form).size(), 1);
    }

    void activationRunsOnlyOnce()
    {
        // A mark for the test: init() has already waited for the first activation, so if the work
        // done there ran again on the second, it would set the filter back.
        form->SaveDialog1.Filter = "changed";
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(form->SaveDialog1.Filter, QString("changed"));
    }

    void layoutAsStored()
    {
        QCOMPARE(form->size(), QSize(229, 264));
        // At its stored place on the screen, not centred.
        QCOMPARE(form->pos(), QPoint(149, 28));
        QCOMPARE(form->windowTitle(), QString("Tavrenne"));
        // A control with its stored place and, for those that have one, its caption.
        struct Place {
            QWidget* widget;
            QRect geometry;
            QString text;
        };
        const Place places[] = {
            {form->Edit1, {8, 8, 217, 24}, "Edit1"},         {form->Button1, {8, 40, 75, 25}, "Get Code"},
            {form->CheckBox1, {88, 40, 97, 17}, "All Caps"}, {form->Button2, {152, 40, 75, 25}, "Clear"},
            {form->KeyBox, {0, 104, 229, 160}, QString()},   {form->Button3, {8, 72, 75, 25}, "Save"},
        };
        for (const Place& place : places) {
            QCOMPARE(place.widget->geometry(), place.geometry);
            // The cast gives null for the edit box and the list, so caption and form font are
            // compared for the three buttons and the check box alone.
            const auto* button = qobject_cast<QAbstractButton*>(place.widget);
            if (button != nullptr) {
                QCOMPARE(button->text(), place.text);
                QCOMPARE(button->font().family(), QString("MS Sans Serif"));
                QCOMPARE(button->font().pixelSize(), 11);
            }
        }
        for (QWidget* monospaced : {static_cast<QWidget*>(form->Edit1), static_cast<QWidget*>(form->KeyBox)}) {
            QCOMPARE(monospaced->font().family(), QString("Courier New"));
            QCOMPARE(monospaced->font().pixelSize(), 13);
        }
        // QLineEdit stops at 32767 characters unless told otherwise, so the form has to lift the
        // limit itself.
        QCOMPARE(form->Edit1->maxLength(), std::numeric_limits<int>::max());
        // Button2 lies above the overlapping part of CheckBox1.
        QCOMPARE(form->childAt(170, 45), form->Button2);
        QCOMPARE(form->KeyBox->selectionMode(), QAbstractItemView::SingleSelection);

        // Tab order, round the window and back again.
        const QList<QWidget*> order{form->Edit1,   form->Button1, form->CheckBox1,
                                    form->Button2, form->KeyBox,  form->Button3};
        // Starts in the edit box, focused since the window opened. The sixth step has index 6 % 6
        // = 0 and must come round to the edit box again.
        for (int step = 1; step <= order.size(); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[step % order.size()]);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTRY_COMPARE(QApplication::focusWidget(), form->Button3);

        // The list follows the bottom edge and spans the width; the rest stay.
        form->resize(400, 500);
        // The height of 160 is kept and the top moves: 500 - 160 = 340.
        QCOMPARE(form->KeyBox->geometry(), QRect(0, 340, 400, 160));
        QCOMPARE(form->Button3->geometry(), QRect(8, 72, 75, 25));
    }

    void rightToLeftTheWindowIsMirroredWhole()
    {
        // As under -reverse, or in Hebrew: every control at its stored place
        // read from the right edge, Clear still above the check box.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        // The direction belongs to the whole application. The guard sets it back even when a
        // failed check returns early, so later tests do not run mirrored.
        const auto leftToRight = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        // Each left edge is the window's width less the stored left and the control's width: for
        // Get Code 229 - 8 - 75 = 146, for Clear 229 - 152 - 75 = 2. Tops and sizes do not change.
        const std::pair<QWidget*, QRect> places[] = {
            {form->Edit1, {4, 8, 217, 24}},   {form->Button1, {146, 40, 75, 25}}, {form->CheckBox1, {44, 40, 97, 17}},
            {form->Button2, {2, 40, 75, 25}}, {form->KeyBox, {0, 104, 229, 160}}, {form->Button3, {146, 72, 75, 25}},
        };
        for (const auto& [control, place] : places) {
            QCOMPARE(control->geometry(), place);
            QCOMPARE(control->layoutDirection(), Qt::RightToLeft);
        }
        // Mirrored, the check box begins at 44 and Clear ends at 77, so 60 lies where they
        // overlap.
        QCOMPARE(form->childAt(60, 45), form->Button2);
        // They follow the right edge as the window grows, and the stored
        // places come back left to right.
        form->resize(400, 500);
        // The same sum with the new width: 400 - 8 - 75 = 317.
        QCOMPARE(form->Button3->geometry(), QRect(317, 72, 75, 25));
        QCOMPARE(form->KeyBox->geometry(), QRect(0, 340, 400, 160));
        // Changed back while the window is open and enlarged, to show that the places are worked
        // out anew from the stored ones.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QCOMPARE(form->Button3->geometry(), QRect(8, 72, 75, 25));
        QCOMPARE(form->CheckBox1->geometry(), QRect(88, 40, 97, 17));
    }

    void theCheckBoxReadsWholeInEveryStyleAndDirection_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        // The styles Debian ships (Adwaita's with adwaita-qt6), and any
        // other this system has.
        QStringList styles{"Fusion", "Windows", "Adwaita", "Adwaita-Dark"};
        for (const QString& installed : QStyleFactory::keys()) {
            // Style names are matched without regard to case, so a style listed above is not
            // tested twice because the factory spells it differently.
            if (!styles.contains(installed, Qt::CaseInsensitive)) {
                styles.append(installed);
            }
        }
        for (const QString& style : styles) {
            QTest::addRow("%s, left to right", qPrintable(style)) << style << Qt::LeftToRight;
            QTest::addRow("%s, right to left", qPrintable(style)) << style << Qt::RightToLeft;
        }
    }

    void theCheckBoxReadsWholeInEveryStyleAndDirection()
    {
        QFETCH(QString, style);
        QFETCH(Qt::LayoutDirection, direction);
        QStyle* theStyle = QStyleFactory::create(style);
        QVERIFY2(theStyle != nullptr, qPrintable("the style " + style + " is not installed"));
        const StyleScope inStyle(theStyle, direction);
        QCheckBox* box = form->CheckBox1;
        // What the check box draws, and the window as it shows, Clear over
        // the check box's end.
        const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage shown = form->grab(box->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(drawn.size(), shown.size());
        const QRgb background = MostCommon(drawn);
        int hidden = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                hidden += drawn.pixel(x, y) != background && shown.pixel(x, y) != drawn.pixel(x, y) ? 1 : 0;
            }
        }
        QVERIFY2(hidden == 0, qPrintable(QString("%1 pixels of the check box lie under another control").arg(hidden)));
        // The whole caption is among what it draws, found once.
        const QList<CaptionPlace> captions = CaptionsFound(box, drawn, background);
        QVERIFY2(captions.size() == 1, qPrintable(QString("the caption is found %1 times").arg(captions.size())));
        // And so is the box, before the caption in the reading direction.
        const QRect leading = BeforeCaption(captions.front().ink, drawn.size(), direction);
        const QRect boxInk = Inked(drawn.copy(leading), background);
        QVERIFY2(boxInk.width() >= 8 && boxInk.height() >= 8,
                 qPrintable(QString("the box's ink is %1 x %2").arg(boxInk.width()).arg(boxInk.height())));
    }

    void theCheckBoxsBoxStaysOnItsCaptionsMiddleLine_data() { theCheckBoxReadsWholeInEveryStyleAndDirection_data(); }

    void theCheckBoxsBoxStaysOnItsCaptionsMiddleLine()
    {
        // Read from what the check box draws: the box's ink, drawn smaller
        // where the style's box would put the caption under Clear, is
        // centred on the line the caption is centred on.
        QFETCH(QString, style);
        QFETCH(Qt::LayoutDirection, direction);
        QStyle* theStyle = QStyleFactory::create(style);
        QVERIFY2(theStyle != nullptr, qPrintable("the style " + style + " is not installed"));
        const StyleScope inStyle(theStyle, direction);
        QCheckBox* box = form->CheckBox1;
        const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb background = MostCommon(drawn);
        // The caption, written alone centred in a room as high as the check
        // box and found in what it draws, tells where the caption's middle
        // line is there.
        const QList<CaptionPlace> captions = CaptionsFound(box, drawn, background);
        QVERIFY2(captions.size() == 1, qPrintable(QString("the caption is found %1 times").arg(captions.size())));
        const CaptionPlace caption = captions.front();
        const double middleLine = box->height() / 2.0 + (caption.ink.top() - caption.topInRoom);
        const QRect leading = BeforeCaption(caption.ink, drawn.size(), direction);
        const QRect boxInk = Inked(drawn.copy(leading), background);
        const double boxMiddle = boxInk.top() + boxInk.height() / 2.0;
        // Half a pixel off at most: a box of even height on an odd line.
        QVERIFY2(std::abs(boxMiddle - middleLine) <= 0.5,
                 qPrintable(QString("the box's ink from y = %1 to %2 is centred on %3, the caption on %4")
                                .arg(boxInk.top())
                                .arg(boxInk.bottom())
                                .arg(boxMiddle)
                                .arg(middleLine)));
    }

    void theCheckBoxsFocusFrameStandsWholeBeforeClear_data() { theCheckBoxReadsWholeInEveryStyleAndDirection_data(); }

    void theCheckBoxsFocusFrameStandsWholeBeforeClear()
    {
        // Read from what the check box draws with the focus and without it:
        // what the focus changes beside the box is its frame. The window
        // shows it whole, around the caption without touching it, and two
        // pixels or more before Clear, which lies above the check box's end.
        QFETCH(QString, style);
        QFETCH(Qt::LayoutDirection, direction);
        QStyle* theStyle = QStyleFactory::create(style);
        QVERIFY2(theStyle != nullptr, qPrintable("the style " + style + " is not installed"));
        const StyleScope inStyle(theStyle, direction);
        QCheckBox* box = form->CheckBox1;
        const QImage unfocused = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // From the keyboard: some styles frame the focus only then (Fusion).
        QTest::keyClick(form->Edit1, Qt::Key_Tab);
        QTest::keyClick(form->Button1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box);
        const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage shown = form->grab(box->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb background = MostCommon(unfocused);
        const QList<CaptionPlace> captions = CaptionsFound(box, unfocused, background);
        QVERIFY2(captions.size() == 1, qPrintable(QString("the caption is found %1 times").arg(captions.size())));
        const QRect caption = captions.front().ink;
        // The box, before the caption in the reading direction, which some
        // styles draw in the focus's colours.
        const QRect leading = BeforeCaption(caption, box->size(), direction);
        const QRect boxInk = Inked(unfocused.copy(leading), background).translated(leading.topLeft());
        QRect frame;
        int hidden = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (drawn.pixel(x, y) != unfocused.pixel(x, y) && !boxInk.contains(x, y)) {
                    frame |= QRect(x, y, 1, 1);
                    hidden += shown.pixel(x, y) != drawn.pixel(x, y) ? 1 : 0;
                }
            }
        }
        QVERIFY2(!frame.isEmpty(), "the focus changes nothing around the caption");
        const auto framed = [&](const QRect& frameSide) {
            int count = 0;
            for (int y = frameSide.top(); y <= frameSide.bottom(); ++y) {
                for (int x = frameSide.left(); x <= frameSide.right(); ++x) {
                    count += drawn.pixel(x, y) != unfocused.pixel(x, y) ? 1 : 0;
                }
            }
            return count;
        };
        const QString measured = QString(
                                     "the frame from x = %1 to %2, y = %3 to %4, the caption's ink from x = %5 to "
                                     "%6, y = %7 to %8, %9 pixels of the frame hidden")
                                     .arg(frame.left())
                                     .arg(frame.right())
                                     .arg(frame.top())
                                     .arg(frame.bottom())
                                     .arg(caption.left())
                                     .arg(caption.right())
                                     .arg(caption.top())
                                     .arg(caption.bottom())
                                     .arg(hidden);
        QVERIFY2(hidden == 0, qPrintable(measured));
        // Whole: a line along each of its sides, dotted or dashed at most
        // (two pixels in three).
        const QRect sides[] = {{frame.left(), frame.top(), 1, frame.height()},
                               {frame.right(), frame.top(), 1, frame.height()},
                               {frame.left(), frame.top(), frame.width(), 1},
                               {frame.left(), frame.bottom(), frame.width(), 1}};
        for (const QRect& side : sides) {
            QVERIFY2(3 * framed(side) >= side.width() * side.height(), qPrintable(measured));
        }
        // Around the caption, a column or more away from its letters.
        QVERIFY2(frame.left() < caption.left() - 1 && frame.right() > caption.right() + 1 &&
                     frame.top() < caption.top() && frame.bottom() > caption.bottom(),
                 qPrintable(measured));
        // Two pixels or more before Clear.
        const QRect clear = form->Button2->geometry().translated(-box->pos()).intersected(box->rect());
        QVERIFY(!clear.isEmpty());
        const int apart =
            direction == Qt::LeftToRight ? clear.left() - frame.right() - 1 : frame.left() - clear.right() - 1;
        QVERIFY2(apart >= 2, qPrintable(measured + QString(", %1 pixels before Clear").arg(apart)));
    }

    void storedFontsResolveToFacesThatFit()
    {
        // The faces the system's fonts give for the stored names: a
        // proportional one for the form's "MS Sans Serif", monospace ones for
        // "Courier New".
        const QFontInfo formFace(form->font());
        QVERIFY2(!formFace.fixedPitch(), qPrintable("the form's font is the monospace " + formFace.family()));
        for (QWidget* monospaced : {static_cast<QWidget*>(form->Edit1), static_cast<QWidget*>(form->KeyBox)}) {
            const QFontInfo face(monospaced->font());
            QVERIFY2(face.fixedPitch(),
                     qPrintable(monospaced->objectName() + "'s font is the proportional " + face.family()));
        }
        // "All Caps" is drawn whole before Clear, which lies above the rest of
        // the check box.
        QCheckBox* box = form->CheckBox1;
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect caption = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        // The end of the caption in the window's coordinates: the check box's left edge, the
        // style's offset to the text, and the text's width in the current font. From 88 to Clear's
        // left edge at 152 there are 64 pixels for the box, its gap and the caption.
        const int captionEnd = box->x() + caption.x() + box->fontMetrics().horizontalAdvance(box->text());
        QVERIFY2(captionEnd <= form->Button2->x(),
                 qPrintable(QString("the caption ends at x = %1 in %2, under Clear from x = %3")
                                .arg(captionEnd)
                                .arg(formFace.family())
                                .arg(form->Button2->x())));
    }
};

// Makes a main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
