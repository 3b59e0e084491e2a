#include "editor/param_file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <array>

#include "base/files.h"
#include "catalogue/param_file.h"

namespace {

FileDialogHook& Hook() {
    static FileDialogHook hook;
    return hook;
}

QString RunDialog(QWidget* owner, const FileDialogRequest& request) {
    if (Hook())
        return Hook()(request);
    QFileDialog dialog(owner, request.title, request.folder, request.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // File names match the filter whatever their case, as "x.par" and "X.PAR" are both ours.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

FileDialogRequest MakeRequest(const AppState& state, bool save, int folderIndex) {
    FileDialogRequest request;
    request.save = save;
    request.title = save ? "Save Parameter File" : "Open Parameter File";
    request.filter = "Register File (*.PAR)";
    request.defaultSuffix = "PAR";
    QString folder =
        QString::fromStdString(JoinPath(state.startupDir, ParamFileFolder(folderIndex)));
    // The folders of the VS models are not among those start-up creates.
    if (!QFileInfo(folder).isDir())
        folder = QString::fromStdString(state.startupDir);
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
    if (index < 0 || index >= static_cast<int>(folders.size()))
        return ".";
    return folders[index];
}

bool OpenParameterFile(AppState& state, QWidget* owner, int folderIndex) {
    const QString path = RunDialog(owner, MakeRequest(state, false, folderIndex));
    if (path.isEmpty())
        return false;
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
