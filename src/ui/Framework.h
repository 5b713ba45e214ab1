#pragma once

// The few pieces of a form framework the program's window stands on: the
// form, the save dialog, the error box, and the one place where an error a
// handler raises is turned into that box.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

// The base of the program's forms: a window to assistive technology. It
// emits activated() once, when it first becomes the active window, and then
// gives the focus to its first control in tab order. Its controls keep their
// stored places in the form's layout direction: from the left edge left to
// right, and mirrored, from the right edge, right to left, as a desktop in
// Hebrew or Arabic lays a window out.
class TForm : public QWidget {
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);

signals:
    void activated();

protected:
    bool event(QEvent* event) override;
    // Takes the places the controls stand at, left to right, as their stored
    // ones; called once, when they are placed. The form's layout, if it has
    // one, places its own.
    void keepStoredPlaces();

private:
    void focusFirstControl();
    void placeControls();

    bool hasBeenActive_ = false;
    std::vector<std::pair<QPointer<QWidget>, QRect>> storedPlaces_;
};

// The save-file dialog, over Qt's own (not the desktop's native) file dialog:
// resizable, with no read-only check box, and no question before an
// existing file is replaced.
class TSaveDialog {
public:
    // Offered when the dialog opens; after a confirmed run, the full path
    // that was confirmed.
    QString FileName;
    // Entries "description|pattern" joined by "|"; a pattern may list several
    // globs separated by ";". Names are matched without regard to case.
    QString Filter;
    // Added to a name typed without one; empty adds nothing.
    QString DefaultExt;

    // Runs the dialog modally, owned by the application. True when the user
    // confirmed a file name; a cancelled or failed run leaves FileName alone.
    bool execute();
};

// A text that Qt's own widgets show too, in Qt's translation, so that the
// program reads as Qt does where it shows the same: context is the class of
// Qt's that shows it ("QLineEdit" for its context menu's "&Copy"). The
// program's own catalogue leaves such texts to Qt's.
QString qtText(const char* context, const char* sourceText);

// The error box's text: a full stop follows a last character above "." in
// byte order, as the framework's default error handling has it.
std::string withFullStop(std::string_view message);

// The application's title, which the error box has: the executable's file
// name, cut at its first ".", every character after the first in lower case.
std::string titleFromExecutable(std::string_view executablePath);

// The application's error box: error icon, one OK button, modal to the
// whole application.
void showErrorBox(std::string_view message);

// Shows the exception being handled in the error box; called only inside a
// catch. Showing it never throws: a box that finds no memory is not shown.
void showCurrentError() noexcept;

// A handler as the toolkit calls it: whatever it throws is shown in the error
// box, so that no exception unwinds through the toolkit's frames. Arguments
// are the types of the signal's arguments the handler takes.
template <typename... Arguments, typename Handler>
auto reportingErrors(Handler handler)
{
    return [handler = std::move(handler)](Arguments... arguments) noexcept {
        try {
            handler(arguments...);
        } catch (...) {
            showCurrentError();
        }
    };
}

}  // namespace ui
