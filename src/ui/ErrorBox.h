#pragma once

#include <string>
#include <string_view>

namespace ui {

// The message as the error box shows it: a full stop is added after a last
// character above "." in byte order (letters, digits, "/", ":", "=" ...), and
// nothing after a space, ")", "!" or "." itself.
std::string WithFullStop(std::string_view message);

// The error box's title, the application's, from the executable's path: the
// file name without its folder, cut at its first ".", every character after
// the first in lower case.
std::string TitleFromExecutable(std::string_view executablePath);

// The application's error box: error icon, one OK button, modal to the whole
// application, titled with the application's title.
void ShowErrorBox(std::string_view message);

}  // namespace ui
