// The option dialogs of the setting wizard: the option fit of the model ("RE9SysOpt",
// "RO7SysOpt", "DR23SysOpt", "GMSysOpt", "VSSysOpt", "VASysOpt"). They open with the radios of
// the set's OptionCode checked; OK with a different choice asks before the whole set is rebuilt
// for the new fit. Every option dialog returns the wizard to the function selection.
#pragma once

#include <QDialog>
#include <span>
#include <vector>

#include "catalogue/models.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class SettingWizard;

class SysOptDialog : public QDialog {
    Q_OBJECT
  public:
    enum Kind { kRE9, kRO7, kDR23, kGM, kZI100, kVA101 };

    SysOptDialog(SettingWizard& wizard, Kind kind);

    // OK: a changed choice is confirmed with "Parameter Change" (Yes rebuilds, No leaves the
    // set, Cancel stays in the dialog).
    void accept() override;
    // Cancel, Esc or the close box: back to the function selection without change.
    void reject() override;

    // The OptionCode and OptionWord that the controls show now.
    void Chosen(int& optionCode, int& optionWord) const;

  private:
    QGroupBox* HeatCoolGroup();
    QGroupBox* ListGroup(std::span<const OptionEntry> list, int columns);
    void FillGmCombo(int controlCode);
    void Close(int result);

    SettingWizard& wizard_;
    Kind kind_;
    std::span<const OptionEntry> list_;
    QButtonGroup* heatCool_ = nullptr;  // id 0 "-0□", 1 "-1□"
    QButtonGroup* digits_ = nullptr;    // id = option #2 digit
    QButtonGroup* codes_ = nullptr;     // GM: id = control code 0-12
    QComboBox* gmCombo_ = nullptr;      // GM: entries allowed for the checked control code
    std::vector<int> gmPositions_;      // GM: list position of each combo row
};

// Makes the option steps of the wizard reachable (their button in the function selection).
void RegisterOptionDialogs();
