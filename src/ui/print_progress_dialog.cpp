/*
 * Drives the progress box of a printout. Start shows it application-modal and runs pending events
 * once. The printing loop then polls ContinuePrinting, and its processEvents call is the only way
 * the Cancel button, Escape or the close button can reach Cancel. Cancel sets cancelled_ once,
 * hides the box and emits CancelRequested, so Finish leaves an already hidden box alone.
 */
#include "ui/print_progress_dialog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

PrintProgressDialog::PrintProgressDialog(QWidget* owner) : QDialog(owner) {
    setObjectName("PrintDlgBox");
    setWindowTitle(QString::fromUtf8("프린트 중 입니다."));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    first_ = new QLabel("Ready to Print ......", this);
    second_ = new QLabel("Press Cancel to Stop Print", this);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("Cancel");
    for (QLabel* label : {first_, second_})
        label->setAlignment(Qt::AlignCenter);
    layout->addWidget(first_);
    layout->addWidget(second_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    connect(cancel_, &QPushButton::clicked, this, &PrintProgressDialog::Cancel);
}

void PrintProgressDialog::SetTexts(const QString& first, const QString& second) {
    first_->setText(first);
    second_->setText(second);
}

void PrintProgressDialog::Start() {
    cancelled_ = false;
    show();
    raise();
    // Lets the box paint before the printing loop takes over the GUI thread.
    QCoreApplication::processEvents();
}

bool PrintProgressDialog::ContinuePrinting() {
    if (!cancelled_)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !cancelled_;
}

void PrintProgressDialog::Finish() {
    if (!cancelled_)
        hide();
}

void PrintProgressDialog::reject() {
    Cancel();
}

void PrintProgressDialog::Cancel() {
    if (cancelled_)
        return;
    cancelled_ = true;
    hide();
    emit CancelRequested();
}

}  // namespace ui
