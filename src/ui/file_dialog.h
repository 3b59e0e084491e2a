// The program's open and save dialogs: Qt's own dialog (the same on every platform, and
// reachable by assistive tools), file names matched whatever their case ("x.par" and
// "X.PAR" are both ours), an existing file to open or any name to save.
#pragma once

#include <QString>

class QWidget;

namespace ui {

struct FileDialogSpec {
    QString title;
    QString folder;
    QString filter;         // "Parameter File (*.PAR)"
    QString defaultSuffix;  // added to a name typed without one
    bool save = false;
    QString selected;       // a file name to start with, or empty
};

// The chosen path, or an empty text when the user cancelled.
QString RunFileDialog(QWidget* owner, const FileDialogSpec& spec);

}  // namespace ui
