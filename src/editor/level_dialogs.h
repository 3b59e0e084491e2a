// The level dialogs: one modal dialog per level group ("Level_3_Set", "Level_21_Set",
// "Level_22_Set", "Level_11_Set", "Level_12_Set"). Each copies its group from the store into
// the edit buffer when it opens, shows every parameter of the group with its unit and
// availability, checks each entry as it is made, shows the consequences of a choice at once,
// and writes the buffer back only when the user confirms the "Parameter Change" question.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "catalogue/param_set.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class LevelDialog : public QDialog {
    Q_OBJECT
  public:
    LevelDialog(ParamSet& set, LevelGroupId level, QWidget* parent);
    // Cuts the fields' connections first: the dialog's base hides it while it is destroyed,
    // and the field losing focus then must not reach this half-destroyed dialog.
    ~LevelDialog() override;

    // OK: entries still being typed are taken first; an unchanged dialog closes; otherwise
    // "Parameter Change" asks: Yes writes the group to the store, No closes without writing,
    // Cancel stays.
    void accept() override;
    // Cancel, Esc or the close box: closes without writing.
    void reject() override;

    bool Dirty() const { return dirty_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Kind { Edit, Time, Combo, Button, Text };
    enum class Unit { None, Input, Time };
    struct Control {
        int index = 0;
        Kind kind = Kind::Edit;
        int limit = 6;                   // edit: character limit
        int fixedDecimals = -1;          // edit: fixed format, or -1 for the entry's decimals
        std::vector<const char*> items;  // combo items (selection = value - itemBase)
        int itemBase = 0;
        Unit unit = Unit::None;
        QLineEdit* edit = nullptr;
        QComboBox* combo = nullptr;
        QPushButton* button = nullptr;
        QLabel* text = nullptr;  // button's list text, or the display-only value
        QLabel* unitLabel = nullptr;
        QString shown;  // edit: the text the last fill showed
    };

    void Build();
    std::vector<std::vector<Control>> Columns() const;
    void Fill();
    void FillControl(Control& c);
    QString InputUnitLabel() const;

    void EditFinished(Control& c);
    void RangeEdit(Control& c, std::int32_t value);
    void OutputLimitEdit(Control& c, std::int32_t value);
    void ComboChosen(Control& c, int selection);
    void ButtonClicked(Control& c);
    void TakePendingEdits();
    void Reject(const char* text);
    void Commit();

    ParamSet& set_;
    LevelGroupId level_;
    std::vector<Control> controls_;
    bool dirty_ = false;
    bool filling_ = false;
    bool closing_ = false;  // no entry is taken while the dialog closes
};

// Makes the level steps of the wizard reachable (their buttons in the function selection).
void RegisterLevelDialogs();
