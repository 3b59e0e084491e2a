// The setting wizard: a chain of modal dialogs run on the GUI thread. `WizardStep` says which
// dialog comes next; every dialog of the chain sets it before it closes, and the wizard runs
// until a dialog sets the end step.
#pragma once

#include <QWidget>
#include <functional>

#include "app/app_state.h"

enum WizardStepId : int {
    kStepSeries = 0,          // "Series Selection"
    kStepDrModels = 1,        // "DR Series Model Selection"
    kStepGmModels = 2,        // "GM Series Model Selection"
    kStepVsModels = 3,        // "ZI100 Series Model Section"
    kStepSelectFunction = 4,  // "Select Function"
    kStepOptionChoice = 5,    // no dialog: picks the option dialog of the model
    kStepLevel3 = 6,          // level dialogs 6-10
    kStepLevel21 = 7,
    kStepLevel22 = 8,
    kStepLevel11 = 9,
    kStepLevel12 = 10,
    kStepRE9Options = 11,  // option dialogs 11-19
    kStepRO7Options = 12,
    kStepDR23Options = 13,
    kStepRI9Options = 14,
    kStepGM7Options = 15,
    kStepGM4Options = 16,
    kStepGM23Options = 17,
    kStepZI100Options = 18,
    kStepVA101Options = 19,
    kStepEnd = 99,
};

// The option dialog step of a model word; the function selection when the model has no
// option dialog (DR4) or no model is set.
int NextOptionStep(int modelWord);

class SettingWizard;

// Runs the dialog of one step modally and sets the wizard's step before it returns. The level
// and option dialogs register themselves here; a step without a runner cannot be reached (its
// button in the function selection is disabled).
using WizardStepRunner = std::function<void(SettingWizard&)>;
void RegisterWizardStep(int step, WizardStepRunner runner);
bool HasWizardStep(int step);

// Prints the parameter set; false when printing failed. Registered by the printout; without
// one the "Print Parameter" button is disabled.
using ParameterPrinter = std::function<bool(AppState&, QWidget* owner)>;
void RegisterParameterPrinter(ParameterPrinter printer);
const ParameterPrinter& RegisteredParameterPrinter();

class SettingWizard {
  public:
    SettingWizard(AppState& state, QWidget* owner) : state_(state), owner_(owner) {}

    // Runs the chain from `entryStep` until a dialog sets kStepEnd.
    void Run(int entryStep);

    AppState& State() { return state_; }
    QWidget* Owner() const { return owner_; }

    // The current step (WizardStep); dialogs set it before they close.
    int WizardStep = kStepSeries;

  private:
    void RunStep();

    AppState& state_;
    QWidget* owner_;
};
