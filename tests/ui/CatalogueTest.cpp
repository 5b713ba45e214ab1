// The program's own texts in every language it has a catalogue of, installed
// as the program installs them (ui::installTranslations) for a user of that
// language: what a screen reader calls the edit box and the list, what it is
// told when the list is emptied and of a long line's length, and the error
// box's own messages. Each is in the language, none is left in English, and
// the length has the plural form the language gives each count. The window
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
};

const std::array<int, 4> lengthCounts{1, 2, 5, 21};

// Every language of the qtbase catalogues in Debian 12's and 13's
// qt6-translations-l10n but English.
const std::vector<Catalogue> catalogues{
    {"ar", "رموز التجزئة", "رموز التجزئة: القائمة فارغة", {"حرف واحد", "حرفان", "5 أحرف", "21 حرفًا"}},
    {"bg", "Хеш кодове", "Хеш кодове: списъкът е празен", {"1 символ", "2 символа", "5 символа", "21 символа"}},
    {"ca", "Codis hash", "Codis hash: llista buida", {"1 caràcter", "2 caràcters", "5 caràcters", "21 caràcters"}},
    {"cs", "Hašovací kódy", "Hašovací kódy: seznam je prázdný", {"1 znak", "2 znaky", "5 znaků", "21 znaků"}},
    {"da", "Hashkoder", "Hashkoder: listen er tom", {"1 tegn", "2 tegn", "5 tegn", "21 tegn"}},
    {"de", "Hash-Codes", "Hash-Codes leer", {"1 Zeichen", "2 Zeichen", "5 Zeichen", "21 Zeichen"}},
    {"es",
     "Códigos hash",
     "Códigos hash: lista vacía",
     {"1 carácter", "2 caracteres", "5 caracteres", "21 caracteres"}},
    {"fa", "کدهای هش", "کدهای هش: فهرست خالی است", {"1 نویسه", "2 نویسه", "5 نویسه", "21 نویسه"}},
    {"fi", "Tiivisteet", "Tiivisteet: luettelo on tyhjä", {"1 merkki", "2 merkkiä", "5 merkkiä", "21 merkkiä"}},
    {"fr",
     "Codes de hachage",
     "Codes de hachage\u00A0: vide",
     {"1 caractère", "2 caractères", "5 caractères", "21 caractères"}},
    {"gd", "Còdan hais", "Tha Còdan hais falamh", {"1 charactar", "2 charactar", "5 caractaran", "21 caractar"}},
    {"he", "קודי גיבוב", "קודי גיבוב: הרשימה ריקה", {"תו אחד", "2 תווים", "5 תווים", "21 תווים"}},
    {"hr", "Hash kodovi", "Hash kodovi: popis je prazan", {"1 znak", "2 znaka", "5 znakova", "21 znak"}},
    {"hu", "Hash-kódok", "Hash-kódok: a lista üres", {"1 karakter", "2 karakter", "5 karakter", "21 karakter"}},
    {"it", "Codici hash", "Codici hash: elenco vuoto", {"1 carattere", "2 caratteri", "5 caratteri", "21 caratteri"}},
    {"ja", "ハッシュコード", "ハッシュコードは空です", {"1 文字", "2 文字", "5 文字", "21 文字"}},
    {"ka", "ჰეშ-კოდები", "ჰეშ-კოდები: სია ცარიელია", {"1 სიმბოლო", "2 სიმბოლო", "5 სიმბოლო", "21 სიმბოლო"}},
    {"ko", "해시 코드", "해시 코드: 목록이 비어 있음", {"1자", "2자", "5자", "21자"}},
    {"lv",
     "Jaucējkodi",
     "Jaucējkodi: saraksts ir tukšs",
     {"1 rakstzīme", "2 rakstzīmes", "5 rakstzīmes", "21 rakstzīme"}},
    {"nl", "Hashcodes", "Hashcodes: lijst is leeg", {"1 teken", "2 tekens", "5 tekens", "21 tekens"}},
    {"nn", "Hashkodar", "Hashkodar: lista er tom", {"1 teikn", "2 teikn", "5 teikn", "21 teikn"}},
    {"pl", "Kody hash", "Kody hash: lista jest pusta", {"1 znak", "2 znaki", "5 znaków", "21 znaków"}},
    {"pt_BR",
     "Códigos hash",
     "Códigos hash: lista vazia",
     {"1 caractere", "2 caracteres", "5 caracteres", "21 caracteres"}},
    {"ru", "Хеш-коды", "Хеш-коды: список пуст", {"1 символ", "2 символа", "5 символов", "21 символ"}},
    {"sk", "Hašovacie kódy", "Hašovacie kódy: zoznam je prázdny", {"1 znak", "2 znaky", "5 znakov", "21 znakov"}},
    {"tr", "Hash kodları", "Hash kodları: liste boş", {"1 karakter", "2 karakter", "5 karakter", "21 karakter"}},
    {"uk", "Хеш-коди", "Хеш-коди: список порожній", {"1 символ", "2 символи", "5 символів", "21 символ"}},
    {"zh_CN", "哈希码", "哈希码为空", {"1 个字符", "2 个字符", "5 个字符", "21 个字符"}},
    {"zh_TW", "雜湊碼", "雜湊碼為空", {"1 個字元", "2 個字元", "5 個字元", "21 個字元"}},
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

// The English a text would be in without a translation.
QString english(int count)
{
    return QString("%n characters").replace("%n", QString::number(count));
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
        }
        // Every plural form is there: a count whose form is missing is left
        // in English. Lines longer than two ends of 64 characters are given
        // with their length, which is said in figures.
        for (int count = 0; count <= 1100; ++count) {
            const QString given = length(count);
            QVERIFY2(!given.isEmpty() && given != english(count), qPrintable(QString::number(count) + ": " + given));
            QVERIFY2(count <= 128 || given.contains(QString::number(count)), qPrintable(given));
        }
        // The length as a screen reader is given it with a long line.
        form.KeyBox->Items().AddCodeLine(std::string(221, 'x') + " = $00000000");
        const QString line = QAccessible::queryAccessibleInterface(form.KeyBox)->child(0)->text(QAccessible::Name);
        QVERIFY2(line.endsWith(" [" + length(221) + "] = $00000000"), qPrintable(line));
    }

    void withoutQtsCataloguesTheProgramsTextsStayEnglish()
    {
        // The program has German, but Qt's German is not installed.
        const testing_support::TemporaryFolder empty;
        installFor(QLocale(QLocale::German), QString::fromStdString(empty.Path().string()));
        const TForm1 form;
        QCOMPARE(QAccessible::queryAccessibleInterface(form.KeyBox)->text(QAccessible::Name), QString("Hash codes"));
        QCOMPARE(length(221), QString("221 characters"));
    }
};

QTEST_MAIN(CatalogueTest)
#include "CatalogueTest.moc"
