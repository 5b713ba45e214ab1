// The program's own texts in every language it has a catalogue of, installed
// as the program installs them (ui::installTranslations) for a user of that
// language: what a screen reader calls the edit box and the list, what it is
// told when the list is emptied, of a long line's length and of how many of
// one mark stand one after another, and the error box's own messages. Each
// is in the language, none is left in English, and the length and the count
// have the plural form the language gives each count. The window
// itself in a language is LanguageTest's; what is spoken, ScreenReaderTest's.

#include "ui/HashTest.h"
#include "ui/Translations.h"

#include "TemporaryFolder.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QSet>
#include <QTest>
#include <QTranslator>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a user of the language hears.
struct Catalogue {
    // As Qt's catalogue and the program's are named: qtbase_pt_BR, tavrenne_pt_BR.
    const char* language;
    const char* listName;
    // After Clear.
    const char* emptied;
    // The length of a line of 1, 2, 5 and 21 characters.
    std::array<const char*, 4> lengths;
    // How many of one mark stand one after another, 1, 2, 5 and 21 of them.
    std::array<const char*, 4> times;
};

const std::array<int, 4> lengthCounts{1, 2, 5, 21};

// Every language of the qtbase catalogues in Debian 12's and 13's
// qt6-translations-l10n but English.
const std::vector<Catalogue> catalogues{
    {"ar",
     "رموز التجزئة",
     "رموز التجزئة: القائمة فارغة",
     {"حرف واحد", "حرفان", "5 أحرف", "21 حرفًا"},
     {"مرة واحدة", "مرتان", "5 مرات", "21 مرة"}},
    {"bg",
     "Хеш кодове",
     "Хеш кодове: списъкът е празен",
     {"1 символ", "2 символа", "5 символа", "21 символа"},
     {"1 път", "2 пъти", "5 пъти", "21 пъти"}},
    {"ca",
     "Codis hash",
     "Codis hash: llista buida",
     {"1 caràcter", "2 caràcters", "5 caràcters", "21 caràcters"},
     {"1 vegada", "2 vegades", "5 vegades", "21 vegades"}},
    {"cs",
     "Hašovací kódy",
     "Hašovací kódy: seznam je prázdný",
     {"1 znak", "2 znaky", "5 znaků", "21 znaků"},
     {"1krát", "2krát", "5krát", "21krát"}},
    {"da",
     "Hashkoder",
     "Hashkoder: listen er tom",
     {"1 tegn", "2 tegn", "5 tegn", "21 tegn"},
     {"1 gang", "2 gange", "5 gange", "21 gange"}},
    {"de",
     "Hash-Codes",
     "Hash-Codes leer",
     {"1 Zeichen", "2 Zeichen", "5 Zeichen", "21 Zeichen"},
     {"1-mal", "2-mal", "5-mal", "21-mal"}},
    {"es",
     "Códigos hash",
     "Códigos hash: lista vacía",
     {"1 carácter", "2 caracteres", "5 caracteres", "21 caracteres"},
     {"1 vez", "2 veces", "5 veces", "21 veces"}},
    {"fa",
     "کدهای هش",
     "کدهای هش: فهرست خالی است",
     {"1 نویسه", "2 نویسه", "5 نویسه", "21 نویسه"},
     {"1 بار", "2 بار", "5 بار", "21 بار"}},
    {"fi",
     "Tiivisteet",
     "Tiivisteet: luettelo on tyhjä",
     {"1 merkki", "2 merkkiä", "5 merkkiä", "21 merkkiä"},
     {"1 kerran", "2 kertaa", "5 kertaa", "21 kertaa"}},
    {"fr",
     "Codes de hachage",
     "Codes de hachage\u00A0: vide",
     {"1 caractère", "2 caractères", "5 caractères", "21 caractères"},
     {"1 fois", "2 fois", "5 fois", "21 fois"}},
    {"gd",
     "Còdan hais",
     "Tha Còdan hais falamh",
     {"1 charactar", "2 charactar", "5 caractaran", "21 caractar"},
     {"1 turas", "2 thuras", "5 tursan", "21 turas"}},
    {"he",
     "קודי גיבוב",
     "קודי גיבוב: הרשימה ריקה",
     {"תו אחד", "2 תווים", "5 תווים", "21 תווים"},
     {"פעם אחת", "2 פעמים", "5 פעמים", "21 פעמים"}},
    {"hr",
     "Hash kodovi",
     "Hash kodovi: popis je prazan",
     {"1 znak", "2 znaka", "5 znakova", "21 znak"},
     {"1 put", "2 puta", "5 puta", "21 put"}},
    {"hu",
     "Hash-kódok",
     "Hash-kódok: a lista üres",
     {"1 karakter", "2 karakter", "5 karakter", "21 karakter"},
     {"1 alkalommal", "2 alkalommal", "5 alkalommal", "21 alkalommal"}},
    {"it",
     "Codici hash",
     "Codici hash: elenco vuoto",
     {"1 carattere", "2 caratteri", "5 caratteri", "21 caratteri"},
     {"1 volta", "2 volte", "5 volte", "21 volte"}},
    {"ja",
     "ハッシュコード",
     "ハッシュコードは空です",
     {"1 文字", "2 文字", "5 文字", "21 文字"},
     {"1 回", "2 回", "5 回", "21 回"}},
    {"ka",
     "ჰეშ-კოდები",
     "ჰეშ-კოდები: სია ცარიელია",
     {"1 სიმბოლო", "2 სიმბოლო", "5 სიმბოლო", "21 სიმბოლო"},
     {"1-ჯერ", "2-ჯერ", "5-ჯერ", "21-ჯერ"}},
    {"ko", "해시 코드", "해시 코드: 목록이 비어 있음", {"1자", "2자", "5자", "21자"}, {"1번", "2번", "5번", "21번"}},
    {"lv",
     "Jaucējkodi",
     "Jaucējkodi: saraksts ir tukšs",
     {"1 rakstzīme", "2 rakstzīmes", "5 rakstzīmes", "21 rakstzīme"},
     {"1 reizi", "2 reizes", "5 reizes", "21 reizi"}},
    {"nl",
     "Hashcodes",
     "Hashcodes: lijst is leeg",
     {"1 teken", "2 tekens", "5 tekens", "21 tekens"},
     {"1 keer", "2 keer", "5 keer", "21 keer"}},
    {"nn",
     "Hashkodar",
     "Hashkodar: lista er tom",
     {"1 teikn", "2 teikn", "5 teikn", "21 teikn"},
     {"1 gong", "2 gonger", "5 gonger", "21 gonger"}},
    {"pl",
     "Kody hash",
     "Kody hash: lista jest pusta",
     {"1 znak", "2 znaki", "5 znaków", "21 znaków"},
     {"1 raz", "2 razy", "5 razy", "21 razy"}},
    {"pt_BR",
     "Códigos hash",
     "Códigos hash: lista vazia",
     {"1 caractere", "2 caracteres", "5 caracteres", "21 caracteres"},
     {"1 vez", "2 vezes", "5 vezes", "21 vezes"}},
    {"ru",
     "Хеш-коды",
     "Хеш-коды: список пуст",
     {"1 символ", "2 символа", "5 символов", "21 символ"},
     {"1 раз", "2 раза", "5 раз", "21 раз"}},
    {"sk",
     "Hašovacie kódy",
     "Hašovacie kódy: zoznam je prázdny",
     {"1 znak", "2 znaky", "5 znakov", "21 znakov"},
     {"1-krát", "2-krát", "5-krát", "21-krát"}},
    {"tr",
     "Hash kodları",
     "Hash kodları: liste boş",
     {"1 karakter", "2 karakter", "5 karakter", "21 karakter"},
     {"1 kez", "2 kez", "5 kez", "21 kez"}},
    {"uk",
     "Хеш-коди",
     "Хеш-коди: список порожній",
     {"1 символ", "2 символи", "5 символів", "21 символ"},
     {"1 раз", "2 рази", "5 разів", "21 раз"}},
    {"zh_CN",
     "哈希码",
     "哈希码为空",
     {"1 个字符", "2 个字符", "5 个字符", "21 个字符"},
     {"1 次", "2 次", "5 次", "21 次"}},
    {"zh_TW",
     "雜湊碼",
     "雜湊碼為空",
     {"1 個字元", "2 個字元", "5 個字元", "21 個字元"},
     {"1 次", "2 次", "5 次", "21 次"}},
};

QString qtFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

// The languages of the catalogues in the folder whose names match
// prefix_LL.qm.
QSet<QString> languagesIn(const QString& folder, const QString& prefix)
{
    QSet<QString> languages;
    const QStringList names = QDir(folder).entryList({prefix + "_*.qm"}, QDir::Files);
    for (const QString& name : names) {
        languages.insert(name.mid(prefix.size() + 1).chopped(3));
    }
    return languages;
}

QString length(int count)
{
    return QCoreApplication::translate("ui::TListBox", "%n characters", "", count);
}

QString times(int count)
{
    return QCoreApplication::translate("ui::TListBox", "%n times", "", count);
}

// The English a text would be in without a translation.
QString english(const char* text, int count)
{
    return QString(text).replace("%n", QString::number(count));
}

}  // namespace

class CatalogueTest : public QObject {
    Q_OBJECT

private:
    // Where the system has no Qt catalogue of a language (Debian 12 of
    // Georgian), a copy of the German one stands in for it: Debian 13's
    // qtbase_ka.qm says it is German, too, and the program must still
    // follow the language its file is named for.
    testing_support::TemporaryFolder standIns;

    static void installFor(const QLocale& locale, const QString& folder)
    {
        QLocale::setDefault(locale);
        ui::installTranslations(*QCoreApplication::instance(), folder);
    }

    // Installed with the application as their parent: deleting them
    // uninstalls them.
    static void uninstallAll()
    {
        qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly));
        QLocale::setDefault(QLocale::c());
    }

private slots:
    void cleanup() { uninstallAll(); }

    void everyLanguageOfQtsCataloguesHasTheProgramsToo()
    {
        QSet<QString> listed;
        for (const Catalogue& catalogue : catalogues) {
            listed.insert(catalogue.language);
        }
        QSet<QString> qts = languagesIn(qtFolder(), "qtbase");
        QVERIFY2(qts.contains("de"), qPrintable("no Qt catalogues in " + qtFolder() +
                                                "; scripts/install-deps installs qt6-translations-l10n"));
        qts.remove("en");
        // A language Qt has and the program not would mix two languages.
        const QSet<QString> unlisted = qts - listed;
        QVERIFY2(unlisted.isEmpty(), qPrintable("Qt's catalogues of " + QStringList(unlisted.values()).join(", ") +
                                                " have no catalogue of the program's own texts here"));
        QCOMPARE(languagesIn(":/i18n", "tavrenne"), listed);
    }

    void theProgramsTextsAreInTheLanguage_data()
    {
        QTest::addColumn<int>("index");
        for (int index = 0; index < static_cast<int>(catalogues.size()); ++index) {
            QTest::newRow(catalogues[static_cast<std::size_t>(index)].language) << index;
        }
    }

    void theProgramsTextsAreInTheLanguage()
    {
        QFETCH(int, index);
        const Catalogue& catalogue = catalogues[static_cast<std::size_t>(index)];
        const QString language(catalogue.language);
        QString folder = qtFolder();
        if (!QFile::exists(folder + "/qtbase_" + language + ".qm")) {
            folder = QString::fromStdString(standIns.Path().string());
            QVERIFY(QFile::copy(qtFolder() + "/qtbase_de.qm", folder + "/qtbase_" + language + ".qm"));
        }
        installFor(QLocale(language), folder);

        TForm1 form;
        const QString editName = QAccessible::queryAccessibleInterface(form.Edit1)->text(QAccessible::Name);
        QVERIFY2(!editName.isEmpty() && editName != "Text to hash", qPrintable(editName));
        QCOMPARE(QAccessible::queryAccessibleInterface(form.KeyBox)->text(QAccessible::Name),
                 QString(catalogue.listName));
        QCOMPARE(QCoreApplication::translate("ui::TListBox", "%1 empty").arg(catalogue.listName),
                 QString(catalogue.emptied));
        for (const char* source : {"Out of memory", "Unexpected error"}) {
            const QString message = QCoreApplication::translate("ErrorBox", source);
            QVERIFY2(!message.isEmpty() && message != source, qPrintable(message));
        }

        for (std::size_t which = 0; which < lengthCounts.size(); ++which) {
            QCOMPARE(length(lengthCounts.at(which)), QString(catalogue.lengths.at(which)));
            QCOMPARE(times(lengthCounts.at(which)), QString(catalogue.times.at(which)));
        }
        // Every plural form is there: a count whose form is missing is left
        // in English. Lines longer than two ends of 64 characters are given
        // with their length, and runs of four or more of one mark with how
        // many, both said in figures.
        for (int count = 0; count <= 1100; ++count) {
            const QString given = length(count);
            QVERIFY2(!given.isEmpty() && given != english("%n characters", count),
                     qPrintable(QString::number(count) + ": " + given));
            QVERIFY2(count <= 128 || given.contains(QString::number(count)), qPrintable(given));
            const QString many = times(count);
            QVERIFY2(!many.isEmpty() && many != english("%n times", count),
                     qPrintable(QString::number(count) + ": " + many));
            QVERIFY2(count < 4 || many.contains(QString::number(count)), qPrintable(many));
        }
        // The length as a screen reader is given it with a long line, and
        // how many of one mark with a run of them.
        form.KeyBox->Items().AddCodeLine(std::string(221, 'x') + " = $00000000");
        form.KeyBox->Items().AddCodeLine("y" + std::string(600, '\t') + " = $00000000");
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form.KeyBox);
        const QString line = list->child(0)->text(QAccessible::Name);
        QVERIFY2(line.endsWith(" [" + length(221) + "] = $00000000"), qPrintable(line));
        QCOMPARE(list->child(1)->text(QAccessible::Name), "y[TAB " + times(600) + "] = $00000000");
    }

    void withoutQtsCataloguesTheProgramsTextsStayEnglish()
    {
        // The program has German, but Qt's German is not installed.
        const testing_support::TemporaryFolder empty;
        installFor(QLocale(QLocale::German), QString::fromStdString(empty.Path().string()));
        const TForm1 form;
        QCOMPARE(QAccessible::queryAccessibleInterface(form.KeyBox)->text(QAccessible::Name), QString("Hash codes"));
        QCOMPARE(length(221), QString("221 characters"));
        QCOMPARE(times(600), QString("600 times"));
    }
};

QTEST_MAIN(CatalogueTest)
#include "CatalogueTest.moc"
