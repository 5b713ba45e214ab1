#include "ui/Framework.h"

#include "hashcodes/AsciiCase.h"
#include "ui/TextBytes.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QStyle>

#include <algorithm>
#include <exception>
#include <new>

namespace ui {

namespace {

// Lasts as long as a modal dialog runs. Gives the dialog the active window as
// its owner, and afterwards gives that window and the control that had the
// focus their focus back, whether or not the window system reactivates the
// window by itself.
class ModalScope {
public:
    ModalScope() : window_(owningWindow()), focus_(window_ != nullptr ? window_->focusWidget() : nullptr) {}
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    ~ModalScope()
    {
        if (window_ != nullptr && window_->isVisible()) {
            window_->activateWindow();
        }
        if (focus_ != nullptr && focus_->isVisible()) {
            focus_->setFocus(Qt::OtherFocusReason);
        }
    }

    QWidget* owner() const noexcept { return window_.data(); }

private:
    // The active window, or, between one modal dialog closing and the window
    // system reactivating the form under it, the program's form.
    static QWidget* owningWindow()
    {
        if (QWidget* active = QApplication::activeWindow()) {
            return active;
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<TForm*>(window) != nullptr && window->isVisible()) {
                return window;
            }
        }
        return nullptr;
    }

    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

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

TForm::TForm(QWidget* parent) : QWidget(parent) {}

bool TForm::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (!hasBeenActive_) {
            hasBeenActive_ = true;
            emit activated();
            focusFirstControl();
        }
        break;
    case QEvent::Resize:
    case QEvent::LayoutDirectionChange:
        placeControls();
        break;
    default:
        break;
    }
    return handled;
}

void TForm::keepStoredPlaces()
{
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isWindow() && (layout() == nullptr || layout()->indexOf(control) < 0)) {
            storedPlaces_.emplace_back(control, control->geometry());
        }
    }
    placeControls();
}

void TForm::placeControls()
{
    for (const auto& [control, place] : storedPlaces_) {
        if (control != nullptr) {
            control->setGeometry(QStyle::visualRect(layoutDirection(), rect(), place));
        }
    }
}

void TForm::focusFirstControl()
{
    // As from the keyboard, so that an edit box selects its text.
    for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled() && widget->isVisibleTo(this)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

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

QString qtText(const char* context, const char* sourceText)
{
    return QCoreApplication::translate(context, sourceText);
}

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
