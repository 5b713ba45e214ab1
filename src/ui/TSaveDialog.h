#pragma once

#include <QString>
#include <QStringList>

#include <set>

namespace ui {

enum class TOpenOption {
    ofHideReadOnly,     // no read-only check box (Qt's dialog never has one)
    ofEnableSizing,     // the dialog can be resized
    ofOverwritePrompt,  // ask before replacing an existing file
};

// The save-file dialog, over Qt's own (not the desktop's native) file dialog.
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
    std::set<TOpenOption> Options{TOpenOption::ofHideReadOnly, TOpenOption::ofEnableSizing};

    // Runs the dialog modally, owned by the application. True when the user
    // confirmed a file name; a cancelled or failed run leaves FileName alone.
    bool Execute();
};

// Filter in Qt's terms: one "description (globs)" entry per pair, meant for a
// dialog that hides the globs and shows the description as written.
QStringList QtNameFilters(const QString& filter);

}  // namespace ui
