/*
 * Asks the operator for a new set value and checks it before accepting. OnOk reads the text with
 * svDot_ decimals through ReadDecimalEntry, refuses anything that does not parse or falls outside
 * the 16-bit signed range, and on success stores the scaled result for Value().
 */
#include "monitor/single_sv_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "monitor/single_setup.h"
#include "ui/message_box.h"

SetSVDlg::SetSVDlg(int index, int svDot, QWidget* parent)
    : QDialog(parent), index_(index), svDot_(svDot) {
    setObjectName("SetSVDlg");
    // The title shows the 1-based number, so index 0 reads "SV No. = 1".
    setWindowTitle(QString("Set SV (SV No. = %1)").arg(index + 1));
    auto* top = new QVBoxLayout(this);
    auto* prompt = new QLabel("&Enter Your Set Value", this);
    entry_ = new QLineEdit(this);
    entry_->setObjectName("SetValue");
    entry_->setMaxLength(6);
    prompt->setBuddy(entry_);
    top->addWidget(prompt);
    top->addWidget(entry_);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Cancel");
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    top->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &SetSVDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SetSVDlg::OnOk() {
    // The controller holds a set value in one 16-bit word, so a value outside it is refused
    // rather than sent as its low 16 bits.
    const auto value = ReadDecimalEntry(entry_->text().toStdString(), svDot_);
    if (!value || *value < -32768 || *value > 32767) {
        ui::ShowMessage(this, MsgIcon::Error, "Data Set Error !", "Illegal Data Setting !");
        return;
    }
    // value_ is set only on a valid entry, so after Cancel it keeps its initial 0.
    value_ = *value;
    accept();
}
