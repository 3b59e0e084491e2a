// Opening and saving parameter files (.PAR) through the file dialogs: "Open Parameter File"
// and "Save Parameter File", filter "Register File (*.PAR)", default extension PAR, and an
// initial folder chosen by an index (0 = the startup folder, 1-10 = the model folders by
// ModelIndex).
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "app/app_state.h"

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString filter;
    QString defaultSuffix;
    QString folder;  // absolute
};

// Test hook: when set, it answers every parameter file dialog with a path (empty = the user
// cancelled) instead of showing the dialog.
using FileDialogHook = std::function<QString(const FileDialogRequest&)>;
void SetFileDialogHook(FileDialogHook hook);

// The initial folder of index 0-10, relative to the startup folder ("." for 0 and for an
// index outside the table).
std::string ParamFileFolder(int index);

// Runs the open dialog in the folder of `folderIndex` and loads the chosen file into
// state.params ("Could Not Open File !" on failure). True when a file was loaded.
bool OpenParameterFile(AppState& state, QWidget* owner, int folderIndex);
// Runs the save dialog and saves state.params. True when a file was written.
bool SaveParameterFile(AppState& state, QWidget* owner, int folderIndex);
