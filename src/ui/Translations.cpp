#include "ui/Translations.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace ui {

namespace {

// The catalogue in the folder for the user's languages, owned by the
// application once installed; nothing when the folder has none.
void install(QCoreApplication& application, const QString& catalogue, const QString& folder)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(), catalogue, QStringLiteral("_"), folder)) {
        return;
    }
    translator->setParent(&application);
    QCoreApplication::installTranslator(translator.release());
}

}  // namespace

void installTranslations(QCoreApplication& application)
{
    install(application, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Installed last, so asked first: it holds only the program's own texts.
    install(application, QStringLiteral("tavrenne"), QStringLiteral(":/i18n"));
}

}  // namespace ui
