/*
 * Runs the open or save file dialog for parameter files and passes the chosen path to the
 * parameter file loader or saver. MakeRequest builds the title, filter and start folder. RunDialog
 * asks the installed hook if there is one and shows the real dialog otherwise; either way an empty
 * path means cancel, and the caller then returns false without touching state.params.
 */
#include "editor/param_file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <array>

#include "base/files.h"
#include "catalogue/param_file.h"
#include "ui/file_dialog.h"

namespace {

FileDialogHook& Hook() {
    static FileDialogHook hook;
    return hook;
}

QString RunDialog(QWidget* owner, const FileDialogRequest& request) {
    if (Hook())
        return Hook()(request);
    return ui::RunFileDialog(owner, {request.title, request.folder, request.filter,
                                     request.defaultSuffix, request.save, QString()});
}

FileDialogRequest MakeRequest(const AppState& state, bool save, int folderIndex) {
    FileDialogRequest request;
    request.save = save;
    request.title = save ? "Save Parameter File" : "Open Parameter File";
    request.filter = "Register File (*.PAR)";
    request.defaultSuffix = "PAR";
    // Index 3, for example, starts in startupDir joined with "DRSeries/DR4".
    QString folder =
        QString::fromStdString(JoinPath(state.startupDir, ParamFileFolder(folderIndex)));
    // The folders of the VS models are not among those start-up creates.
    if (!QFileInfo(folder).isDir())
        folder = QString::fromStdString(state.startupDir);
    // cleanPath collapses the "." that index 0 joins onto the startup folder.
    request.folder = QDir::cleanPath(folder);
    return request;
}

}  // namespace

void SetFileDialogHook(FileDialogHook hook) {
    Hook() = std::move(hook);
}

std::string ParamFileFolder(int index) {
    static const std::array<const char*, 11> folders = {
        ".",
        "DRSeries/RE9",
        "DRSeries/RO7",
        "DRSeries/DR4",
        "DRSeries/DR23",
        "GMSeries/RI9",
        "GMSeries/GM7",
        "GMSeries/GM4",
        "GMSeries/GM23",
        "VSSeries/VSC",
        "VSSeries/VSI",
    };
    // Negative and too-large indexes fall back to the startup folder rather than reading past the
    // table.
    if (index < 0 || index >= static_cast<int>(folders.size()))
        return ".";
    return folders[index];
}

bool OpenParameterFile(AppState& state, QWidget* owner, int folderIndex) {
    const QString path = RunDialog(owner, MakeRequest(state, false, folderIndex));
    if (path.isEmpty())
        return false;
    // Load or save errors go to a message sink tied to owner, and the loader's or saver's result
    // is returned as is.
    ui::WidgetMessageSink messages(owner);
    return LoadParamFile(state.params, path.toStdString(), messages);
}

bool SaveParameterFile(AppState& state, QWidget* owner, int folderIndex) {
    const QString path = RunDialog(owner, MakeRequest(state, true, folderIndex));
    if (path.isEmpty())
        return false;
    ui::WidgetMessageSink messages(owner);
    return SaveParamFile(state.params, path.toStdString(), messages);
}
