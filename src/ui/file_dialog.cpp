/*
 * Runs Qt's non-native file dialog, with an existing file for opening or any name for saving, and
 * returns the chosen path.
 */
#include "ui/file_dialog.h"

#include <QDir>
#include <QFileDialog>

namespace ui {

QString RunFileDialog(QWidget* owner, const FileDialogSpec& spec) {
    QFileDialog dialog(owner, spec.title, spec.folder, spec.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setDefaultSuffix(spec.defaultSuffix);
    // Clearing CaseSensitive lets a "*.PAR" pattern match "x.par".
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (spec.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!spec.selected.isEmpty())
        dialog.selectFile(spec.selected);
    // A cancelled dialog or an empty selection gives an empty QString.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

}  // namespace ui
