#include "ui/Translations.h"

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

}  // namespace

void installTranslations(QCoreApplication& application)
{
    const QTranslator* qt =
        install(application, QLocale(), QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (qt == nullptr) {
        return;
    }
    // Installed last, so asked first: it holds only the program's own texts.
    install(application, QLocale(qt->language()), QStringLiteral("tavrenne"), QStringLiteral(":/i18n"));
}

}  // namespace ui
