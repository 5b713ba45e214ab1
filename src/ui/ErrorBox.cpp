/*
 * Shows a message in a blocking Qt message box, its text and title first worked out as bytes by
 * two helpers that need no widget.
 */
#include "ui/ErrorBox.h"

#include "ui/ModalScope.h"
#include "ui/TextBytes.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>

namespace ui {

std::string WithFullStop(std::string_view message)
{
    std::string shown(message);
    // Unsigned, so that a last byte of a non-ASCII UTF-8 character, negative where char is signed,
    // still counts as above ".".
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') {
        shown.push_back('.');
    }
    return shown;
}

std::string TitleFromExecutable(std::string_view executablePath)
{
    const std::size_t slash = executablePath.rfind('/');
    std::string_view name = slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
    // The folder is gone by now, so its dots cut nothing: "/opt/a.b/HASHTEST.bin" gives
    // "HASHTEST", then "Hashtest".
    name = name.substr(0, name.find('.'));
    std::string title(name);
    for (std::size_t i = 1; i < title.size(); ++i) {
        if (title[i] >= 'A' && title[i] <= 'Z') {
            title[i] = static_cast<char>(title[i] + ('a' - 'A'));
        }
    }
    return title;
}

void ShowErrorBox(std::string_view message)
{
    // Declared before the box, so it is destroyed after it.
    const ModalScope modal;
    const QByteArray executable = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QString title = FromBytes(TitleFromExecutable(executable.toStdString()));
    QMessageBox box(QMessageBox::Critical, title, FromBytes(WithFullStop(message)), QMessageBox::Ok, modal.Owner());
    box.setWindowModality(Qt::ApplicationModal);
    // A message may hold a file name, which may look like markup: it is
    // shown as it is, never rendered.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace ui
