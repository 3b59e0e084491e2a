// The dialogs of the setting wizard's chain that choose the series and model and the function:
// "Series Selection", the three model dialogs and "Select Function". Each sets the wizard's
// step before it closes; closing a dialog with Esc or its close box is Cancel (end of the
// wizard).
#pragma once

#include <QDialog>
#include <QPushButton>

class SettingWizard;

class WizardDialog : public QDialog {
    Q_OBJECT
  public:
    WizardDialog(SettingWizard& wizard, const QString& name, const QString& title);
    void reject() override;  // Cancel: end of the wizard

  protected:
    // Sets the next step and closes.
    void GoTo(int step);
    QPushButton* AddButton(const QString& name, const QString& text);

    SettingWizard& wizard_;
};

// "Series Selection" (SelectModel).
class SelectModelDlg : public WizardDialog {
    Q_OBJECT
  public:
    explicit SelectModelDlg(SettingWizard& wizard);

  private:
    void OnUpload();
    void OnOpenFile();
};

// "DR Series Model Selection", "GM Series Model Selection" and "ZI100 Series Model Section".
class ModelSelDlg : public WizardDialog {
    Q_OBJECT
  public:
    ModelSelDlg(SettingWizard& wizard, int series);

  private:
    void OnModel(int modelBit);
    void OnBack();

    int series_;
};

// "Select Function" (SelectParaGroup), titled with the model name.
class SelectParaGroupDlg : public WizardDialog {
    Q_OBJECT
  public:
    explicit SelectParaGroupDlg(SettingWizard& wizard);

  private:
    // Title and enabled buttons from the current set; run again after an upload or a file
    // load has changed the model.
    void Refresh();
    void OnTransfer();
    void OnCompare();
    void OnOpenFile();
    void OnSaveFile();
    void OnPrint();
    void OnBack();

    QPushButton* option_;
    QPushButton* levels_[5];
    QPushButton* transfer_;
    QPushButton* compare_;
    QPushButton* print_;
};
