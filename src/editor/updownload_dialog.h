// "Parameter Upload/Download" (UpDownLoadDlg): the controller address, the direction and, for
// a download, the level groups to write. It only fills in the transfer choice.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <array>

enum TransferModeId : int { kTransferNone = 0, kTransferUpload = 1, kTransferDownload = 2 };

class UpDownLoadDlg : public QDialog {
    Q_OBJECT
  public:
    // `downloadAllowed`: opened from the function selection, where a set exists; from the
    // menu and the series selection only Upload can be chosen. `gmSeries`: the set is a GM
    // one, which has no program group.
    UpDownLoadDlg(QWidget* parent, bool downloadAllowed, bool gmSeries);

    int TransferMode() const { return transferMode_; }
    int TargetAddress() const { return targetAddress_; }
    int TransferGroups() const { return transferGroups_; }

    void accept() override;
    void reject() override;

  private:
    void OnDownloadChosen();
    void OnUploadChosen();

    bool gmSeries_;
    QLineEdit* address_;
    QRadioButton* upload_;
    QRadioButton* download_;
    // In the order of their bits: 1, 2, 4, 8, 16.
    std::array<QCheckBox*, 5> groups_{};
    int transferMode_ = kTransferNone;
    int targetAddress_ = 0;
    int transferGroups_ = 0;
};
