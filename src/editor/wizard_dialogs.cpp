/*
 * Implements the built-in wizard dialogs on a common base, WizardDialog, which holds the wizard.
 * Each button handler either calls GoTo, which writes the next step and closes the dialog, or runs
 * a side task (transfer, file, compare, print) and leaves the dialog open. Escape, closing the
 * window and the Cancel buttons all go through reject, which ends the wizard. The series dialog
 * leads to a model dialog, and the model dialog leads to the function selection. The function
 * selection leads to level, option, model or series steps, and RunStep opens whichever comes next.
 */
#include "editor/wizard_dialogs.h"

#include <QVBoxLayout>

#include "catalogue/models.h"
#include "editor/compare_dialog.h"
#include "editor/param_file_dialogs.h"
#include "editor/transfer_runner.h"
#include "editor/updownload_dialog.h"
#include "editor/wizard.h"
#include "ui/message_box.h"

WizardDialog::WizardDialog(SettingWizard& wizard, const QString& name, const QString& title)
    : QDialog(wizard.Owner()), wizard_(wizard) {
    setObjectName(name);
    setWindowTitle(title);
    setModal(true);
    // Created with this dialog as parent, it becomes the dialog's layout that AddButton fills
    // through layout().
    new QVBoxLayout(this);
}

void WizardDialog::reject() {
    // Every way of dismissing a wizard dialog ends the whole chain rather than going back one
    // dialog.
    GoTo(kStepEnd);
}

void WizardDialog::GoTo(int step) {
    // The step is written before done(), so the loop sees the new step as soon as exec returns in
    // RunStep. The result code is always Accepted and plays no part in the chain.
    wizard_.WizardStep = step;
    done(QDialog::Accepted);
}

QPushButton* WizardDialog::AddButton(const QString& name, const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    // With autoDefault off, pressing Enter does not click a wizard button on its own.
    button->setAutoDefault(false);
    button->setMinimumHeight(button->sizeHint().height() + 8);
    layout()->addWidget(button);
    return button;
}

// ---- Series Selection ---------------------------------------------------------------------

SelectModelDlg::SelectModelDlg(SettingWizard& wizard)
    : WizardDialog(wizard, "SelectModel", "Series Selection") {
    connect(AddButton("DRSeries", "DR Series - RE9, RO7, DR4, DR3, DR2"), &QPushButton::clicked,
            this, [this] { GoTo(kStepDrModels); });
    connect(AddButton("GMSeries", "GM Series - RI9, GM7, GM4, GM3, GM2"), &QPushButton::clicked,
            this, [this] { GoTo(kStepGmModels); });
    // The VS series is reached only through a parameter file.
    QPushButton* vs = AddButton("VSSeries", "VS Series - Controller, Indicator");
    vs->setEnabled(false);
    connect(vs, &QPushButton::clicked, this, [this] { GoTo(kStepVsModels); });
    QPushButton* upload = AddButton("UploadParameter", "Upload Parameter");
    // The enabled state is fixed when the dialog opens, which is why OnUpload checks the port
    // again at click time.
    upload->setEnabled(!wizard.State().PortBusyForTransfer());
    connect(upload, &QPushButton::clicked, this, &SelectModelDlg::OnUpload);
    connect(AddButton("OpenParameterFile", "Open Parameter File"), &QPushButton::clicked, this,
            &SelectModelDlg::OnOpenFile);
    connect(AddButton("Cancel", "Cancel"), &QPushButton::clicked, this, &WizardDialog::reject);
}

void SelectModelDlg::OnUpload() {
    AppState& state = wizard_.State();
    if (state.PortBusyForTransfer())
        return;
    // While this dialog is shown the wizard step is kStepSeries, so this argument is false and
    // only Upload can be chosen.
    UpDownLoadDlg dialog(this, wizard_.WizardStep == kStepSelectFunction,
                         SeriesOf(state.params.ModelWord) == kSeriesGM);
    dialog.exec();
    if (dialog.TransferMode() != kTransferUpload)
        return;
    state.TargetAddress = dialog.TargetAddress();
    // A successful upload fills the set, so the chain skips the series and model choice. On
    // failure this dialog stays open.
    if (RunUploadWithProgress(state, this) == 1)
        GoTo(kStepSelectFunction);
}

void SelectModelDlg::OnOpenFile() {
    // Only a file that was actually opened moves the chain on to the function selection.
    if (OpenParameterFile(wizard_.State(), this, 0))
        GoTo(kStepSelectFunction);
}

// ---- Model dialogs ------------------------------------------------------------------------

ModelSelDlg::ModelSelDlg(SettingWizard& wizard, int series)
    : WizardDialog(wizard,
                   series == kSeriesDR   ? "DRModelSel"
                   : series == kSeriesGM ? "GMModelSel"
                                         : "VSModelSel",
                   series == kSeriesDR   ? "DR Series Model Selection"
                   : series == kSeriesGM ? "GM Series Model Selection"
                                         : "ZI100 Series Model Section"),
      series_(series) {
    struct ModelButton {
        const char* name;
        const char* text;
        int bit;
    };
    std::vector<ModelButton> buttons;
    if (series == kSeriesDR) {
        buttons = {{"RE9", "RE9 : 96x96 size", kModel9},
                   {"RO7", "RO7 : 72x72 size", kModel7},
                   {"DR4", "DR4 : 48x48 size", kModel4},
                   {"DR3", "DR3 : 96x48 size", kModel3},
                   {"DR2", "DR2 : 48x96 size", kModel2}};
    } else if (series == kSeriesGM) {
        buttons = {{"RI9", "RI9 - 96x96 size", kModel9},
                   {"GM7", "GM7 - 72x72 size", kModel7},
                   {"GM4", "GM4 - 48x48 size", kModel4},
                   {"GM3", "GM3 - 96x48 size", kModel3},
                   {"GM2", "GM2 - 48x96 size", kModel2}};
    } else {
        buttons = {{"ZI100", "ZI100 - Digital Controller", kModelZI100},
                   {"VA101", "VA101 - Digital Indicator", kModelDE100}};
    }
    for (const ModelButton& b : buttons) {
        QPushButton* button = AddButton(b.name, b.text);
        // The vector is local to the constructor, so each lambda keeps its own copy of the model
        // code.
        const int bit = b.bit;
        connect(button, &QPushButton::clicked, this, [this, bit] { OnModel(bit); });
        // The DR4 cannot be chosen from the model dialog.
        if (series == kSeriesDR && bit == kModel4)
            button->setEnabled(false);
    }
    connect(AddButton("Back", "Back"), &QPushButton::clicked, this, &ModelSelDlg::OnBack);
    connect(AddButton("Cancel", "Cancel"), &QPushButton::clicked, this, &WizardDialog::reject);
}

void ModelSelDlg::OnModel(int modelBit) {
    // ChooseModel writes the clicked model's code into the set before the function selection opens
    // with it.
    ChooseModel(wizard_.State().params, modelBit);
    GoTo(kStepSelectFunction);
}

void ModelSelDlg::OnBack() {
    ParamSet& set = wizard_.State().params;
    // Back always clears the model word; the option word is cleared only for a DR set.
    set.ModelWord = 0;
    if (series_ == kSeriesDR)
        set.OptionWord = 0;
    GoTo(kStepSeries);
}

// ---- Select Function ----------------------------------------------------------------------

SelectParaGroupDlg::SelectParaGroupDlg(SettingWizard& wizard)
    : WizardDialog(wizard, "SelectParaGroup", "Select Function") {
    option_ = AddButton("AssignOption", "Assign Your Option (Default \"-00\")");
    // RunStep then picks the option dialog of the current model through NextOptionStep.
    connect(option_, &QPushButton::clicked, this, [this] { GoTo(kStepOptionChoice); });
    const char* levelTexts[5] = {
        "  LEVEL 3 : TECHNICAL LEVEL\nInput, Output and Remote Group",
        "         LEVEL 2-1 : IMPROVING LEVEL-1\nHeater Break Out, Alarm and Transfer Group",
        "LEVEL 2-2 : IMPROVING LEVEL-2\n          Auto Tuning and PID",
        "LEVEL 1-1 : OPERATING LEVEL-1\n         Control and Set Value",
        "LEVEL 1-2 : OPERATING LEVEL-2\n               Program Group",
    };
    const char* levelNames[5] = {"Level3", "Level21", "Level22", "Level11", "Level12"};
    for (int i = 0; i < 5; ++i) {
        levels_[i] = AddButton(levelNames[i], levelTexts[i]);
        // The buttons map to consecutive steps. Button i opens step 6 + i, so the fourth (i = 3)
        // opens kStepLevel11 = 9.
        const int step = kStepLevel3 + i;
        connect(levels_[i], &QPushButton::clicked, this, [this, step] { GoTo(step); });
    }
    transfer_ = AddButton("UploadDownload", "Upload/Download Parameter");
    connect(transfer_, &QPushButton::clicked, this, &SelectParaGroupDlg::OnTransfer);
    compare_ = AddButton("CompareWithController", "Compare with Controller");
    connect(compare_, &QPushButton::clicked, this, &SelectParaGroupDlg::OnCompare);
    connect(AddButton("OpenFile", "Open File"), &QPushButton::clicked, this,
            &SelectParaGroupDlg::OnOpenFile);
    connect(AddButton("SaveFile", "Save File"), &QPushButton::clicked, this,
            &SelectParaGroupDlg::OnSaveFile);
    print_ = AddButton("PrintParameter", "Print Parameter");
    connect(print_, &QPushButton::clicked, this, &SelectParaGroupDlg::OnPrint);
    connect(AddButton("Back", "Back"), &QPushButton::clicked, this, &SelectParaGroupDlg::OnBack);
    connect(AddButton("Cancel", "Cancel"), &QPushButton::clicked, this, &WizardDialog::reject);
    Refresh();
}

// Runs at construction and again after an upload or a file open, since either can change the
// model, and with it the title and which buttons are usable.
void SelectParaGroupDlg::Refresh() {
    AppState& state = wizard_.State();
    const ParamSet& set = state.params;
    setWindowTitle(QString::fromStdString(TitleWithModel("Select Function", set.ModelName)));

    bool anyOptionDialog = false;
    for (int step = kStepRE9Options; step <= kStepVA101Options; ++step) {
        // Enabled when any of the option steps 11-19 has a runner. A model whose own option step
        // has none, or that has no option dialog at all, is sent back here by RunStep.
        anyOptionDialog = anyOptionDialog || HasWizardStep(step);
    }
    option_->setEnabled(anyOptionDialog);
    const int series = SeriesOf(set.ModelWord);
    for (int i = 0; i < 5; ++i) {
        const int step = kStepLevel3 + i;
        bool enabled = HasWizardStep(step);
        if (step == kStepLevel12)
            enabled = enabled && series == kSeriesDR;
        levels_[i]->setEnabled(enabled);
    }
    bool transfer = true;
    if (series == kSeriesDR) {
        const int model = set.ModelWord & 0xFF;
        // DR3 and DR2 sets cannot transfer or compare. Every other model can, unless the port is
        // busy.
        transfer = model != kModel3 && model != kModel2;
    }
    // Multidrop polling, trending and single monitoring use the port.
    if (state.PortBusyForTransfer())
        transfer = false;
    transfer_->setEnabled(transfer);
    compare_->setEnabled(transfer);
    print_->setEnabled(static_cast<bool>(RegisteredParameterPrinter()));
}

void SelectParaGroupDlg::OnTransfer() {
    AppState& state = wizard_.State();
    if (state.PortBusyForTransfer())
        return;
    // Here the wizard step is the function selection, so Download is offered.
    UpDownLoadDlg dialog(this, wizard_.WizardStep == kStepSelectFunction,
                         SeriesOf(state.params.ModelWord) == kSeriesGM);
    dialog.exec();
    if (dialog.TransferMode() == kTransferNone)
        return;
    state.TargetAddress = dialog.TargetAddress();
    if (dialog.TransferMode() == kTransferUpload) {
        RunUploadWithProgress(state, this);
        // An upload may bring another model into the set, so Refresh runs whatever the upload's
        // result; the download path does not refresh.
        Refresh();
    } else {
        RunDownloadWithProgress(state, this, dialog.TransferGroups());
    }
}

void SelectParaGroupDlg::OnCompare() {
    RunCompareWithController(wizard_.State(), this);
}

void SelectParaGroupDlg::OnOpenFile() {
    // Passes the set's current model index, unlike the series dialog's 0. It refreshes even when
    // nothing was opened.
    OpenParameterFile(wizard_.State(), this, wizard_.State().params.ModelIndex);
    Refresh();
}

void SelectParaGroupDlg::OnSaveFile() {
    SaveParameterFile(wizard_.State(), this, wizard_.State().params.ModelIndex);
}

void SelectParaGroupDlg::OnPrint() {
    const ParameterPrinter& printer = RegisteredParameterPrinter();
    // The button is disabled when no printer is registered; this check also keeps an empty
    // function from being called.
    if (!printer)
        return;
    if (!printer(wizard_.State(), this)) {
        ui::ShowMessage(this, MsgIcon::Error, "Print Error !", "Could Not Print !");
    }
}

void SelectParaGroupDlg::OnBack() {
    // Back goes to the model dialog of the set's series, or to the series selection when no known
    // series is set.
    switch (SeriesOf(wizard_.State().params.ModelWord)) {
        case kSeriesDR:
            GoTo(kStepDrModels);
            break;
        case kSeriesGM:
            GoTo(kStepGmModels);
            break;
        case kSeriesVS:
            GoTo(kStepVsModels);
            break;
        default:
            GoTo(kStepSeries);
            break;
    }
}
