// The program's own texts for a user who names several languages
// (LANGUAGE=es:de): they come from the program's catalogue in the language
// Qt's own catalogue was found in, so that the window reads in one
// language, and are the program's English where it has no catalogue in that
// language, whatever other of the user's languages it has one in. Run once
// for each list of languages (tests/ui/CMakeLists.txt), in a locale of its
// own, with the language Qt's catalogue is found in as the first argument.

#include "ui/HashTest.h"
#include "ui/Translations.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTest>
#include <QTranslator>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The language Qt's catalogue is expected in, as its file names have it.
QString qtLanguage;

// What a translator gives for a text, or the text where it has none.
QString Translated(const QTranslator& translator, const char* context, const char* text)
{
    const QString translated = translator.translate(context, text);
    return translated.isEmpty() ? QString::fromLatin1(text) : translated;
}

}  // namespace

class CatalogueChoiceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::installTranslations(*QCoreApplication::instance()); }

    void qtsTextsAreInTheFirstOfTheLanguagesQtHasACatalogueOf()
    {
        // What the cases rest on: Qt's own words are its catalogue's in that
        // language.
        QTranslator qt;
        QVERIFY2(qt.load(QStringLiteral("qtbase_") + qtLanguage, QLibraryInfo::path(QLibraryInfo::TranslationsPath)),
                 qPrintable("Qt has no catalogue in " + qtLanguage));
        for (const char* text : {"&Copy", "&Paste", "Select All"}) {
            QCOMPARE(QCoreApplication::translate("QLineEdit", text), Translated(qt, "QLineEdit", text));
        }
    }

    void theProgramsTextsAreInTheLanguageOfQts()
    {
        QTranslator own;
        const QString catalogue = QStringLiteral(":/i18n/tavrenne_%1.qm").arg(qtLanguage);
        if (QFile::exists(catalogue)) {
            QVERIFY(own.load(catalogue));
        }
        const auto form = std::make_unique<TForm1>();
        QCOMPARE(form->Edit1->accessibleName(), Translated(own, "TForm1", "Text to hash"));
        QCOMPARE(form->KeyBox->accessibleName(), Translated(own, "TForm1", "Hash codes"));
        QCOMPARE(QCoreApplication::translate("ui::TListBox", "%1 empty"), Translated(own, "ui::TListBox", "%1 empty"));
    }
};

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fputs("usage: catalogue_choice_tests QT_LANGUAGE [QTEST_OPTION...]\n", stderr);
        return 2;
    }
    qtLanguage = QString::fromLocal8Bit(argv[1]);
    // The rest is Qt Test's.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    int count = static_cast<int>(arguments.size());
    QApplication application(count, arguments.data());
    CatalogueChoiceTest test;
    return QTest::qExec(&test, count, arguments.data());
}

#include "CatalogueChoiceTest.moc"
