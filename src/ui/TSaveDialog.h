#pragma once

#include <QString>

namespace ui {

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

}  // namespace ui
