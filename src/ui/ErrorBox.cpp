#include "ui/ErrorBox.h"

#include "hashcodes/AsciiCase.h"
#include "ui/ModalScope.h"
#include "ui/TextBytes.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>

#include <algorithm>
#include <exception>
#include <new>

namespace ui {

std::string withFullStop(std::string_view message)
{
    std::string shown(message);
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') {
        shown.push_back('.');
    }
    return shown;
}

std::string titleFromExecutable(std::string_view executablePath)
{
    const std::size_t slash = executablePath.rfind('/');
    std::string_view name = slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    std::string title(name);
    if (!title.empty()) {
        std::transform(title.begin() + 1, title.end(), title.begin() + 1, hashcodes::AsciiLowerByte);
    }
    return title;
}

void showErrorBox(std::string_view message)
{
    const ModalScope modal;
    const QByteArray executable = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QString title = fromBytes(titleFromExecutable(executable.toStdString()));
    QMessageBox box(QMessageBox::Critical, title, fromBytes(withFullStop(message)), QMessageBox::Ok, modal.owner());
    box.setWindowModality(Qt::ApplicationModal);
    // A message may hold a file name, which may look like markup: it is
    // shown as it is, never rendered.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void showCurrentError() noexcept
{
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            showErrorBox(toBytes(QCoreApplication::translate("ErrorBox", "Out of memory")));
        } catch (const std::exception& error) {
            showErrorBox(error.what());
        } catch (...) {
            showErrorBox(toBytes(QCoreApplication::translate("ErrorBox", "Unexpected error")));
        }
    } catch (...) {
        // No memory left for the box: the event is lost, the program goes on.
    }
}

}  // namespace ui
