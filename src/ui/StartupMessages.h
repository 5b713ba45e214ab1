#pragma once

namespace ui {

// Lives while the application object is made, and holds the toolkit's
// messages back meanwhile. When the toolkit reaches no window system (no
// display variable, a display that is not there, no compositor), the
// program says so in one line and ends with status 1. When it fails to start
// for another reason (a platform plugin that cannot be loaded), its own
// messages say why, and the status is 1 as well, not an abort. Release, or
// the end of the scope, passes the messages held back on.
class StartupMessages {
public:
    StartupMessages();
    StartupMessages(const StartupMessages&) = delete;
    StartupMessages& operator=(const StartupMessages&) = delete;
    ~StartupMessages();

    void Release();
};

}  // namespace ui
