// Odd and big input, and every way a save can fail, through the window:
// what is listed and saved is exact, the list survives every failure, and
// the program goes on working.

#include "ui/HashTest.h"

#include "hashcodes/ElfHash.h"

#include "FifoReader.h"
#include "FilePermissions.h"
#include "LockHolder.h"
#include "WindowDriver.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;
using testing_support::FifoReader;
using testing_support::LockHolder;
using testing_support::ReadFileBytes;
using testing_support::TemporaryFolder;
using testing_support::WriteFileBytes;

namespace {

// Drives the real window as a user would: text goes into the edit box, Return lists it with its
// code, and the save dialog writes the list to a file whose bytes are read back. Expected lines
// come from hashcodes::CodeLine over the text's UTF-8 bytes, taken here with their count so that a
// NUL inside does not cut them short. SaveTo gives the error box's text, or an empty string when
// no box came, and the failure tests compare it with the exact message. A new window serves each
// data row, but one temporary folder serves the whole run.
std::string Utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

// Qt Test runs these slots in the order they are declared, with init() and cleanup() around each
// data row. A _data slot runs before the init() of its rows, so it may build paths from folder but
// must not touch form, which is null then.
class InputAndFailuresTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    // Lives as long as the test object, so files made by one row or test are still there for the
    // next. Tests that create things must allow for that or use names of their own.
    TemporaryFolder folder;

    // Goes through the clipboard and Ctrl+V rather than setText, so that the edit box's own
    // handling of pasted text is part of what is tested. Selecting first makes the paste replace
    // what the box held.
    void Paste(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        form->Edit1->selectAll();
        QTest::keyClick(form->Edit1, Qt::Key_V, Qt::ControlModifier);
    }

    void Enter() { QTest::keyClick(form->Edit1, Qt::Key_Return); }

    // Every name in the folder, below it included.
    std::set<std::string> FolderNames() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
            names.insert(entry.path().string());
        }
        return names;
    }

    // Saves through the dialog, the name put in by enter, and returns what
    // the error box said, if any.
    QString SaveTo(const QString& path, void (*enter)(QFileDialog*, const QString&) = TypeAndConfirm)
    {
        ModalDriver driver;
        QString message;
        SaveThroughDialog(*form, driver, [&](QFileDialog* dialog) {
            // Set up before the name is entered, because the error box comes as a result of
            // confirming it. If no box comes, the handler does not run and message stays empty.
            driver.OnNext<QMessageBox>([&](QMessageBox* box) {
                message = box->text();
                ClickOk(box);
            });
            enter(dialog, path);
        });
        // A save that worked shows no box: stop waiting for one.
        return message;
    }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        form->show();
        // Key clicks and the clipboard need an active window, so nothing is typed before it is.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void cleanup() { form.reset(); }

    void pastedMebibyteIsListedAndSavedWhole()
    {
        QString text;
        text.reserve(1 << 20);
        for (unsigned i = 0; text.size() < (1 << 20); ++i) {
            // Steps through the 94 characters from "!" to "~": 7919 % 94 is 23, which shares no
            // factor with 94, so the text starts "!", "8", "O" and reaches each of them. The
            // product passes 32 bits for large i, but unsigned arithmetic wraps and the remainder
            // stays below 94. Each character is one byte in UTF-8, so characters and bytes count
            // the same.
            text.append(QChar(static_cast<char16_t>(u'!' + (i * 7919U) % 94U)));
        }
        Paste(text);
        // Checked before Return, so that a paste cut short by the edit box fails here and not as a
        // wrong code further on.
        QCOMPARE(form->Edit1->text().size(), qsizetype(1 << 20));
        Enter();
        const std::string line = hashcodes::CodeLine(Utf8(text));
        QCOMPARE(ShownLines(*form), QStringList{QString::fromStdString(line)});
        QCOMPARE(SaveTo(InFolder(folder, "big.txt")), QString());
        const std::string saved = ReadFileBytes(folder.Path() / "big.txt");
        // Beside the text, a line has 12 characters, " = $" and eight hex digits, and the file
        // adds CR and LF: 1048576 + 12 + 2 = 1048590 bytes.
        QCOMPARE(saved.size(), std::size_t((1 << 20) + 12 + 2));
        QVERIFY(saved == line + "\r\n");
    }

    void oddTextsAreListedAndSavedExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("leading and trailing spaces") << "  both  ";
        QTest::newRow("only spaces") << "   ";
        QTest::newRow("Greek") << QString::fromUtf8("\xCE\xA9mega");
        QTest::newRow("CJK") << QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
        QTest::newRow("outside the BMP") << QString::fromUtf8("\xF0\x9F\x98\x80 grin");
        QTest::newRow("accented") << QString::fromUtf8("caf\xC3\xA9");
        QTest::newRow("tab inside") << "a\tb";
        // Put together from pieces, as a plain C string literal would end at the NUL.
        QTest::newRow("NUL inside") << QString("a") + QChar(u'\0') + "b";
    }

    void oddTextsAreListedAndSavedExactly()
    {
        QFETCH(QString, text);
        Paste(text);
        // What the edit box holds is what is hashed, listed and saved, byte
        // for byte, whatever it made of the paste.
        const QString held = form->Edit1->text();
        Enter();
        const std::string line = hashcodes::CodeLine(Utf8(held));
        QCOMPARE(ShownLines(*form), QStringList{QString::fromStdString(line)});
        // From the second row on, odd.txt is there from the row before, so the save must also
        // replace an older file whole.
        QCOMPARE(SaveTo(InFolder(folder, "odd.txt")), QString());
        QCOMPARE(ReadFileBytes(folder.Path() / "odd.txt"), line + "\r\n");
    }

    void pasteKeepsEveryCharacter()
    {
        // The edit box takes spaces, non-ASCII and the NUL character as they
        // come; a paste loses nothing of such a text.
        const QString text = QString("  x") + QChar(u'\0') + QString::fromUtf8(" \xCE\xA9\xF0\x9F\x98\x80  ");
        Paste(text);
        QCOMPARE(form->Edit1->text(), text);
        Enter();
        const QStringList shown = ShownLines(*form);
        QCOMPARE(shown.size(), 1);
        // Compares with the text that was pasted, not with what the box holds as the test above
        // does, so a character lost in the paste would show here.
        QCOMPARE(shown.front().toUtf8(), QByteArray::fromStdString(hashcodes::CodeLine(Utf8(text))));
    }

    void everySaveFailureShowsItsTextAndKeepsTheList_data()
    {
        // The paths are only named here; the test itself makes the files, the FIFO and the locks.
        // The folder "missing" is never made. Expected messages quote the full path, then give the
        // system's text for the error.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QString missing = InFolder(folder, "missing/codes.txt");
        const QString underFile = InFolder(folder, "plain.txt/codes.txt");
        const QString locked = InFolder(folder, "locked.txt");
        const QString shared = InFolder(folder, "shared.txt");
        const QString record = InFolder(folder, "record.txt");
        const QString fifo = InFolder(folder, "fifo");
        QTest::newRow("missing folder") << missing
                                        << "Cannot create file \"" + missing + "\". No such file or directory.";
        QTest::newRow("path under a file") << underFile << "Cannot create file \"" + underFile + "\". Not a directory.";
        QTest::newRow("file locked by another process")
            << locked << "Cannot create file \"" + locked + "\". Device or resource busy.";
        QTest::newRow("file another process reads under a shared lock")
            << shared << "Cannot create file \"" + shared + "\". Device or resource busy.";
        QTest::newRow("file another process holds under lockf's lock")
            << record << "Cannot create file \"" + record + "\". Device or resource busy.";
        // Opening a FIFO for writing without blocking fails with ENXIO while nobody reads it; a
        // blocking open would wait for a reader and hang the test.
        QTest::newRow("FIFO without a reader")
            << fifo << "Cannot create file \"" + fifo + "\". No such device or address.";
        // /dev/full opens without trouble but refuses each write for lack of space, so the error
        // comes from writing and its message names no file.
        QTest::newRow("full disk") << "/dev/full"
                                   << "Stream write error.";
    }

    void everySaveFailureShowsItsTextAndKeepsTheList()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        WriteFileBytes(folder.Path() / "plain.txt", "plain");
        WriteFileBytes(folder.Path() / "locked.txt", "held");
        WriteFileBytes(folder.Path() / "shared.txt", "read");
        WriteFileBytes(folder.Path() / "record.txt", "records");
        // The folder outlives the row, and mkfifo fails on a name that exists, so the FIFO is made
        // once and kept for later rows.
        if (!fs::is_fifo(folder.Path() / "fifo")) {
            QCOMPARE(::mkfifo((folder.Path() / "fifo").c_str(), 0600), 0);
        }
        // Taken after the files are written and held until the row ends, so that both the save and
        // the checks after it run with the locks in place.
        const LockHolder holder(folder.Path() / "locked.txt", testing_support::HeldLock::FlockExclusive);
        const LockHolder reader(folder.Path() / "shared.txt", testing_support::HeldLock::FlockShared);
        const LockHolder recordLock(folder.Path() / "record.txt", testing_support::HeldLock::Lockf);
        QVERIFY(holder.Locked());
        QVERIFY(reader.Locked());
        QVERIFY(recordLock.Locked());
        for (const char* text : {"b", "a"}) {
            form->Edit1->setText(text);
            Enter();
        }
        const QStringList before = ShownLines(*form);
        QCOMPARE(SaveTo(name), message);
        QCOMPARE(ShownLines(*form), before);
        // The refused file must keep its old bytes: a save that emptied it on opening, before
        // noticing the lock, would fail here.
        QCOMPARE(ReadFileBytes(folder.Path() / "plain.txt"), std::string("plain"));
        QCOMPARE(ReadFileBytes(folder.Path() / "locked.txt"), std::string("held"));
        QCOMPARE(ReadFileBytes(folder.Path() / "shared.txt"), std::string("read"));
        QCOMPARE(ReadFileBytes(folder.Path() / "record.txt"), std::string("records"));
        // A save that put a new file in place of the name would leave a regular file here.
        QVERIFY(fs::is_fifo(folder.Path() / "fifo"));
        // The program goes on: Get Code and a good save work next.
        form->Edit1->setText("c");
        Enter();
        QCOMPARE(ShownLines(*form).size(), 3);
        QCOMPARE(SaveTo(InFolder(folder, "good.txt")), QString());
        // The lines are in sorted order although "b" was entered first. The code of a
        // one-character text is that character's value: "a" is 0x61.
        QCOMPARE(ReadFileBytes(folder.Path() / "good.txt"),
                 std::string("a = $00000061\r\nb = $00000062\r\nc = $00000063\r\n"));
    }

    void nulInThePastedNameIsRefusedAndNothingChanges()
    {
        // No key types a NUL, but a name pasted into the dialog's name field
        // can hold one, which the system would take as the end of the name:
        // "codes" would be replaced.
        WriteFileBytes(folder.Path() / "codes", "precious");
        form->Edit1->setText("a");
        Enter();
        const auto before = FolderNames();
        const QString typed = InFolder(folder, "codes") + QChar(u'\0') + "other.txt";
        // Uses PasteAndConfirm in place of the default typing. The message must show the NUL as a
        // backslash and a zero, and so give the whole name rather than end at "codes".
        QCOMPARE(SaveTo(typed, PasteAndConfirm),
                 "Cannot create file \"" + InFolder(folder, "codes") + "\\0other.txt\". Invalid argument.");
        QCOMPARE(ReadFileBytes(folder.Path() / "codes"), std::string("precious"));
        // The names are compared too, so a stray file left beside "codes" would be noticed.
        QCOMPARE(FolderNames(), before);
        QCOMPARE(ShownLines(*form).size(), 1);
    }

    void fifoWithAReaderGetsTheWholeList()
    {
        // Lines longer than the pipe holds: the save waits for its reader.
        Paste(QString(20000, QChar(u'x')));
        Enter();
        form->Edit1->setText("a");
        Enter();
        // Not named "fifo": the one from the save failures is still in the folder, and mkfifo
        // would fail on it.
        const fs::path fifo = folder.Path() / "reader-fifo";
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        FifoReader reader(fifo, FifoReader::Then::ReadAll);
        QVERIFY(reader.Opened());
        QCOMPARE(SaveTo(QString::fromStdString(fifo.string())), QString());
        // "a" was entered second but sorts before the long line.
        const std::string expected =
            hashcodes::CodeLine("a") + "\r\n" + hashcodes::CodeLine(std::string(20000, 'x')) + "\r\n";
        const std::string received = reader.Finish();
        QCOMPARE(received.size(), expected.size());
        QVERIFY(received == expected);
    }

    // Where file permissions bind: run by the ctest entry that runs this
    // program unprivileged.
    void savesAndRefusesAsTheFilesRightsSay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QString writeOnly = InFolder(folder, "write-only.txt");
        const QString readOnly = InFolder(folder, "read-only.txt");
        const QString closed = InFolder(folder, "closed/new.txt");
        QTest::newRow("write-only file") << writeOnly << QString();
        QTest::newRow("read-only file") << readOnly << "Cannot create file \"" + readOnly + "\". Permission denied.";
        QTest::newRow("folder without write access")
            << closed << "Cannot create file \"" + closed + "\". Permission denied.";
    }

    void savesAndRefusesAsTheFilesRightsSay()
    {
        // Root is not held back by a file's mode bits, so under such a user the refusals expected
        // below would not come.
        if (!testing_support::FilePermissionsBind()) {
            QSKIP(testing_support::kPermissionsDoNotBind);
        }
        QFETCH(QString, name);
        QFETCH(QString, message);
        const fs::path writeOnly = folder.Path() / "write-only.txt";
        const fs::path readOnly = folder.Path() / "read-only.txt";
        const fs::path closed = folder.Path() / "closed";
        // Longer than what is saved over it: "a = $00000061" with CR and LF is 15 bytes, so a save
        // that did not cut the file to its new length would leave 285 old bytes behind.
        WriteFileBytes(writeOnly, std::string(300, 'o'));
        WriteFileBytes(readOnly, "kept");
        fs::create_directories(closed);
        fs::permissions(writeOnly, fs::perms::owner_write);
        fs::permissions(readOnly, fs::perms::owner_read);
        // The folder can be listed and entered, but no entry can be made in it.
        fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec);
        form->Edit1->setText("a");
        Enter();
        const QString shown = SaveTo(name);
        // Rights come back before the first check, because a failing QCOMPARE leaves the function
        // at once. Without them the next row could not write its files again, and write-only.txt
        // could not be read below.
        fs::permissions(writeOnly, fs::perms::owner_read | fs::perms::owner_write);
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_write);
        fs::permissions(closed, fs::perms::owner_all);
        QCOMPARE(shown, message);
        // Of the three rows, the write-only file's expects no message, and there the new line
        // replaces the old bytes; in the others this file is not the one saved to and keeps them.
        QCOMPARE(ReadFileBytes(writeOnly),
                 message.isEmpty() ? hashcodes::CodeLine("a") + "\r\n" : std::string(300, 'o'));
        QCOMPARE(ReadFileBytes(readOnly), std::string("kept"));
        QVERIFY(fs::is_empty(closed));
        QCOMPARE(ShownLines(*form).size(), 1);
    }

    void aFolderAsTheNameOpensItInsteadOfSaving()
    {
        fs::create_directory(folder.Path() / "sub");
        form->Edit1->setText("a");
        Enter();
        ModalDriver driver;
        QString shownFolder;
        SaveThroughDialog(*form, driver, [&](QFileDialog* dialog) {
            TypeAndConfirm(dialog, InFolder(folder, "sub"));
            // Still open, now showing the folder's contents.
            QVERIFY(dialog->isVisible());
            // Read while the dialog is open and compared after it has been cancelled.
            shownFolder = dialog->directory().absolutePath();
            Cancel(dialog);
        });
        QCOMPARE(shownFolder, InFolder(folder, "sub"));
        QVERIFY(fs::is_empty(folder.Path() / "sub"));
        QCOMPARE(ShownLines(*form).size(), 1);
    }
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(InputAndFailuresTest)
#include "InputAndFailuresTest.moc"
