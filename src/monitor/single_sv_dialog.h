// "SetSVDlg" ("Set SV"): the operator enters a new set value for SV1, SV2 or SV3.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <cstdint>

class SetSVDlg : public QDialog {
    Q_OBJECT
  public:
    // `index` 0..2 picks SV1..SV3; `svDot` is the number of decimals the controller uses.
    SetSVDlg(int index, int svDot, QWidget* parent);

    // The scaled value accepted by OK.
    std::int32_t Value() const { return value_; }
    int Index() const { return index_; }
    QLineEdit* Entry() const { return entry_; }

    void OnOk();

  private:
    int index_;
    int svDot_;
    std::int32_t value_ = 0;
    QLineEdit* entry_;
};
