#include "ui/TSaveDialog.h"

#include "ui/ModalScope.h"

#include <QDialog>
#include <QFileDialog>
#include <QStringList>

namespace ui {

namespace {

// The filter in Qt's terms: one "description (globs)" entry per pair, for a
// dialog that hides the globs and shows the description as written.
QStringList qtNameFilters(const QString& filter)
{
    QStringList nameFilters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString globs = parts[i + 1];
        globs.replace(QLatin1Char(';'), QLatin1Char(' '));
        nameFilters.append(parts[i] + QStringLiteral(" (") + globs.simplified() + QLatin1Char(')'));
    }
    return nameFilters;
}

}  // namespace

bool TSaveDialog::execute()
{
    const ModalScope modal;
    QFileDialog dialog(modal.owner());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The description already says which files are listed; Qt would repeat
    // the globs after it.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList nameFilters = qtNameFilters(Filter);
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
    }
    dialog.setDefaultSuffix(DefaultExt);
    dialog.setSizeGripEnabled(true);
    if (!FileName.isEmpty()) {
        dialog.selectFile(FileName);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) {
        return false;
    }
    FileName = chosen.front();
    return true;
}

}  // namespace ui
