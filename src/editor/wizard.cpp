/*
 * Keeps two process-wide registries in function-local statics: step runners by step number, and
 * one parameter printer. It also drives the wizard loop. Run sets the entry step and calls RunStep
 * until the step is kStepEnd. RunStep opens the series, model and function dialogs itself, maps
 * the option-choice step to the model's option dialog, and hands every other step to its
 * registered runner. The loop advances only through the step values these dialogs and RunStep
 * write.
 */
#include "editor/wizard.h"

#include <map>

#include "catalogue/models.h"
#include "editor/wizard_dialogs.h"

namespace {

std::map<int, WizardStepRunner>& Runners() {
    static std::map<int, WizardStepRunner> runners;
    return runners;
}

ParameterPrinter& Printer() {
    static ParameterPrinter printer;
    return printer;
}

}  // namespace

int NextOptionStep(int modelWord) {
    // The low byte holds the model and SeriesOf gives the series. For example, a DR word with
    // model kModel4 falls through to the function selection.
    const int model = modelWord & 0xFF;
    switch (SeriesOf(modelWord)) {
        case kSeriesDR:
            if (model == kModel9)
                return kStepRE9Options;
            if (model == kModel7)
                return kStepRO7Options;
            if (model == kModel3 || model == kModel2)
                return kStepDR23Options;
            return kStepSelectFunction;
        case kSeriesGM:
            if (model == kModel9)
                return kStepRI9Options;
            if (model == kModel7)
                return kStepGM7Options;
            if (model == kModel4)
                return kStepGM4Options;
            if (model == kModel3 || model == kModel2)
                return kStepGM23Options;
            return kStepSelectFunction;
        case kSeriesVS:
            if (model == kModelZI100)
                return kStepZI100Options;
            if (model == kModelDE100)
                return kStepVA101Options;
            return kStepSelectFunction;
        default:
            return kStepSelectFunction;
    }
}

void RegisterWizardStep(int step, WizardStepRunner runner) {
    Runners()[step] = std::move(runner);
}

bool HasWizardStep(int step) {
    const auto it = Runners().find(step);
    // A step counts only when a runner is stored and is not empty, so registering an empty
    // function leaves the step unreachable.
    return it != Runners().end() && it->second;
}

void RegisterParameterPrinter(ParameterPrinter printer) {
    Printer() = std::move(printer);
}

const ParameterPrinter& RegisteredParameterPrinter() {
    return Printer();
}

void SettingWizard::Run(int entryStep) {
    WizardStep = entryStep;
    while (WizardStep != kStepEnd)
        RunStep();
}

void SettingWizard::RunStep() {
    ParamSet& set = state_.params;
    switch (WizardStep) {
        case kStepSeries: {
            set.ModelIndex = 0;
            set.OptionCode = 0;
            SelectModelDlg dialog(*this);
            dialog.exec();
            return;
        }
        case kStepDrModels:
        case kStepGmModels:
        case kStepVsModels: {
            // Step 1 maps to DR, step 2 to GM, and step 3 to VS.
            const int series = WizardStep == kStepDrModels   ? kSeriesDR
                               : WizardStep == kStepGmModels ? kSeriesGM
                                                             : kSeriesVS;
            ChooseSeries(set, series);
            ModelSelDlg dialog(*this, series);
            dialog.exec();
            return;
        }
        case kStepSelectFunction: {
            SelectParaGroupDlg dialog(*this);
            dialog.exec();
            return;
        }
        case kStepOptionChoice:
            // This case opens no dialog; the next pass of the loop runs the chosen option step.
            WizardStep = NextOptionStep(set.ModelWord);
            return;
        default:
            break;
    }
    if (HasWizardStep(WizardStep)) {
        const int before = WizardStep;
        Runners()[WizardStep](*this);
        // A level or option dialog always returns to the function selection.
        if (WizardStep == before)
            WizardStep = kStepSelectFunction;
        return;
    }
    // A step whose dialog this build does not have (its button is disabled, so only a wrong
    // step number gets here) returns to the function selection, or ends an unknown step.
    WizardStep = (WizardStep > kStepOptionChoice && WizardStep <= kStepVA101Options)
                     ? kStepSelectFunction
                     : kStepEnd;
}
