/*
 * Builds the transfer dialog and turns its widgets into three results read after exec: the mode,
 * the address and the group bits. The group checkboxes follow the direction radios through their
 * toggled handlers. A download enables and checks them, and an upload disables and clears them.
 * accept validates the address and keeps the dialog open when it is bad. reject and an empty group
 * choice both leave the mode at none, so callers need only test TransferMode.
 */
#include "editor/updownload_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "ui/message_box.h"

UpDownLoadDlg::UpDownLoadDlg(QWidget* parent, bool downloadAllowed, bool gmSeries)
    : QDialog(parent), gmSeries_(gmSeries) {
    setObjectName("UpDownLoadDlg");
    setWindowTitle("Parameter Upload/Download");
    auto* layout = new QVBoxLayout(this);

    auto* addressRow = new QHBoxLayout;
    auto* addressLabel = new QLabel("&Address", this);
    address_ = new QLineEdit(this);
    address_->setObjectName("Address");
    address_->setMaxLength(2);
    // The validator and the maximum length allow at most two digits, so the 1-99 range is checked
    // in accept.
    address_->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,2}"), address_));
    address_->setAlignment(Qt::AlignCenter);
    address_->setMaximumWidth(60);
    addressLabel->setBuddy(address_);
    addressRow->addWidget(addressLabel);
    addressRow->addWidget(address_);
    addressRow->addWidget(new QLabel(QString::fromUtf8("(1∼99)"), this));
    addressRow->addStretch();
    layout->addLayout(addressRow);

    auto* modeBox = new QGroupBox("Mode", this);
    auto* modeLayout = new QHBoxLayout(modeBox);
    upload_ = new QRadioButton("Upload", modeBox);
    upload_->setObjectName("Upload");
    download_ = new QRadioButton("Download", modeBox);
    download_->setObjectName("Download");
    modeLayout->addWidget(upload_);
    modeLayout->addWidget(download_);
    layout->addWidget(modeBox);

    auto* groupBox = new QGroupBox("Select Group to Download", this);
    auto* groupLayout = new QVBoxLayout(groupBox);
    // "&&" shows as one ampersand; a single "&" would mark a mnemonic instead.
    const char* texts[5] = {
        "Input, Output && Remote Group",
        "Heater Break Out, Alarm && Transfer Group",
        "Auto Tuning && PID Group",
        "Control && Set Value Group",
        "Program Group",
    };
    const char* names[5] = {"InputOutputRemote", "HeaterAlarmTransfer", "AutoTuningPID",
                            "ControlSetValue", "ProgramGroup"};
    for (int i = 0; i < 5; ++i) {
        groups_[i] = new QCheckBox(texts[i], groupBox);
        groups_[i]->setObjectName(names[i]);
        // Upload starts checked, so the boxes start disabled to match it.
        groups_[i]->setEnabled(false);
        groupLayout->addWidget(groups_[i]);
    }
    layout->addWidget(groupBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("OK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &UpDownLoadDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &UpDownLoadDlg::reject);
    layout->addWidget(buttons);

    // Set before the toggled handlers are connected, so this initial state does not call
    // OnUploadChosen.
    upload_->setChecked(true);
    download_->setEnabled(downloadAllowed);
    // `toggled` fires only on a change, so choosing the direction already chosen does nothing.
    connect(download_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OnDownloadChosen();
    });
    connect(upload_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OnUploadChosen();
    });
    address_->setFocus();
}

void UpDownLoadDlg::OnDownloadChosen() {
    for (QCheckBox* box : groups_) {
        box->setEnabled(true);
        box->setChecked(true);
    }
    // On a GM set the fifth box (bit 16, the program group) is held off and unchecked, so a GM
    // download never carries bit 16.
    if (gmSeries_) {
        groups_[4]->setEnabled(false);
        groups_[4]->setChecked(false);
    }
}

void UpDownLoadDlg::OnUploadChosen() {
    for (QCheckBox* box : groups_) {
        box->setEnabled(false);
        box->setChecked(false);
    }
}

void UpDownLoadDlg::accept() {
    // An empty box reads as 0.
    const int address = address_->text().toInt();
    if (address < 1 || address > 99) {
        ui::ShowMessage(this, MsgIcon::Error, "Data Set Error !", "Illegal Address Set !");
        return;
    }
    targetAddress_ = address;
    if (upload_->isChecked()) {
        transferMode_ = kTransferUpload;
    } else {
        transferMode_ = kTransferDownload;
        transferGroups_ = 0;
        // Box i gives bit 1 << i. Checking the first and third boxes gives 1 | 4 = 5.
        for (int i = 0; i < 5; ++i) {
            if (groups_[i]->isChecked())
                transferGroups_ |= 1 << i;
        }
        // A download with no group checked reports no transfer, although the dialog still closes
        // as accepted.
        if (transferGroups_ == 0)
            transferMode_ = kTransferNone;
    }
    QDialog::accept();
}

void UpDownLoadDlg::reject() {
    // Cancel clears the mode even if an earlier accept had set it.
    transferMode_ = kTransferNone;
    QDialog::reject();
}
