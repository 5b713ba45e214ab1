#include "ui/Translations.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace ui {

namespace {

// The catalogue in the folder for the locale's languages, owned by the
// application once installed; null when the folder has none.
QTranslator* install(QCoreApplication& application, const QLocale& locale, const QString& catalogue,
                     const QString& folder)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, catalogue, QStringLiteral("_"), folder)) {
        return nullptr;
    }
    translator->setParent(&application);
    QCoreApplication::installTranslator(translator.get());
    return translator.release();
}

// The language of a catalogue as its file is named, "pt_BR" of
// "qtbase_pt_BR.qm": the one it was looked up for. The language written in
// the catalogue may be another (Debian 13's qtbase_ka.qm says de_DE).
QString fileLanguage(const QTranslator& translator)
{
    const QString name = QFileInfo(translator.filePath()).completeBaseName();
    return name.mid(name.indexOf(u'_') + 1);
}

}  // namespace

void installTranslations(QCoreApplication& application)
{
    installTranslations(application, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

void installTranslations(QCoreApplication& application, const QString& qtFolder)
{
    const QTranslator* qt = install(application, QLocale(), QStringLiteral("qtbase"), qtFolder);
    if (qt == nullptr) {
        return;
    }
    // Installed last, so asked first: it holds only the program's own texts.
    install(application, QLocale(fileLanguage(*qt)), QStringLiteral("tavrenne"), QStringLiteral(":/i18n"));
}

QString qtText(const char* context, const char* sourceText)
{
    return QCoreApplication::translate(context, sourceText);
}

}  // namespace ui
