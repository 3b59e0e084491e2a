// The selection dialogs opened from the level dialogs: the input type ("InputSetDlg"), the
// output type ("OutputSetDlg"), the alarm type ("AlarmSetDlg") and the function of the digital
// inputs ("DISetDlg", "DISetGMDlg"). Each works on the edit buffer of the parameter set only:
// OK takes the choice over with its edit rule, Cancel leaves the buffer as it was. The store
// changes only when the level dialog that opened them is confirmed.
#pragma once

#include <QDialog>
#include <array>

#include "catalogue/param_set.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;

// ---- Display lists (UTF-8) -----------------------------------------------------------------
// The list text of an input type code ("1  : K (-200∼1370℃, -300∼2500℉)" ...); empty for a
// code outside the lists.
QString InputTypeText(int code);
// The list text of an output type 0-12 (" 4 : HEAT/COOL = SSR/SSR" ...); empty outside.
QString OutputTypeText(int type);
// The list text of an alarm type 0-22 (two lines for 1-20); empty outside.
QString AlarmTypeText(int type);
// The text of the DI function shown in LEVEL 1-1 (GM series: 0-1, others 0-3), with "&"
// written once as a label shows it.
QString DiFunctionText(int value, bool gmSeries);

// Alarm classification of a type (0-8) and its attributes: bit 0x10 deenergized, 0x01 standby.
// False for a type outside 0-22.
bool AlarmClassOf(int type, int& classification, int& attributes);
// The type of a classification with attributes (deenergized, standby); -1 when the
// classification has no such type.
int AlarmTypeOf(int classification, bool deenergized, bool standby);

// ---- Input type -----------------------------------------------------------------------------
class InputSetDlg : public QDialog {
    Q_OBJECT
  public:
    InputSetDlg(ParamSet& set, QWidget* parent);
    // OK: a code other than the buffer's INP becomes INP with the input-type rules.
    void accept() override;
    // The code that the radios and the list show now.
    int ChosenCode() const;

  private:
    void FillList(int group);

    ParamSet& set_;
    QButtonGroup* groups_;
    QComboBox* list_;
};

// ---- Output type ----------------------------------------------------------------------------
class OutputSetDlg : public QDialog {
    Q_OBJECT
  public:
    OutputSetDlg(ParamSet& set, QWidget* parent);
    // OK: a type other than the buffer's OUT becomes OUT with the output-type rule.
    void accept() override;

  private:
    ParamSet& set_;
    QButtonGroup* types_;
};

// ---- Alarm type -----------------------------------------------------------------------------
class AlarmSetDlg : public QDialog {
    Q_OBJECT
  public:
    // `alarm` is 1, 2 or 3.
    AlarmSetDlg(ParamSet& set, int alarm, QWidget* parent);
    // OK: a working type other than the buffer's type of the alarm becomes its type, with the
    // alarm-type rule.
    void accept() override;
    int WorkingType() const { return working_; }

  private:
    void ShowType(int type);  // checks the radios of a type and applies the enabling rule
    void OnClassification(int classification);
    void LookUp();  // working type from the checked classification and attributes

    ParamSet& set_;
    int alarm_;
    int working_ = 0;
    QButtonGroup* classes_;
    QButtonGroup* output_;   // 0 energized, 1 deenergized
    QButtonGroup* standby_;  // 0 no standby, 1 standby
    QLabel* number_;
};

// ---- DI function ----------------------------------------------------------------------------
// "DISetDlg" (DR and VS: DI.S 0-3) or "DISetGMDlg" (GM: Off / On).
class DISetDlg : public QDialog {
    Q_OBJECT
  public:
    DISetDlg(ParamSet& set, bool gmSeries, QWidget* parent);
    // OK: the checked radio's number becomes the buffer's DI.S.
    void accept() override;

  private:
    ParamSet& set_;
    QButtonGroup* radios_;
};
