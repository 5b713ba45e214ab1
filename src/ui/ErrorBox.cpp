#include "ui/ErrorBox.h"

#include "ui/ModalScope.h"
#include "ui/TApplication.h"
#include "ui/TextBytes.h"

#include <QMessageBox>

namespace ui {

std::string WithFullStop(std::string_view message)
{
    std::string shown(message);
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') {
        shown.push_back('.');
    }
    return shown;
}

void ShowErrorBox(std::string_view message)
{
    const ModalScope modal;
    QMessageBox box(QMessageBox::Critical, TApplication::Title(), FromBytes(WithFullStop(message)), QMessageBox::Ok,
                    modal.Owner());
    box.setWindowModality(Qt::ApplicationModal);
    // A message may hold a file name, which may look like markup: it is
    // shown as it is, never rendered.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace ui
