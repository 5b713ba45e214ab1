#pragma once

// The application's error box, and the one place where an error that a
// handler raises is turned into it.

#include <string>
#include <string_view>
#include <utility>

namespace ui {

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
