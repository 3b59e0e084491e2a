/*
 * Builds the progress dialog and implements the sink calls by posting lambdas to the dialog with
 * QueuedConnection, so the worker thread never touches the widgets. Posted calls run in the order
 * they were posted. That is why Finish, posted last, closes the dialog only after the earlier
 * texts and steps have been applied.
 */
#include "editor/wait_updnload.h"

#include <QMetaObject>
#include <QVBoxLayout>
#include <algorithm>

WaitUpDnLoad::WaitUpDnLoad(bool upload, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      step_(upload ? 5 : 10) {
    setObjectName("WaitUpDnLoad");
    setWindowTitle(upload ? "UpLoading ..." : "DownLoading ...");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* first = new QLabel(upload ? "UpLoading Now !" : "DownLoading Now !", this);
    first->setObjectName("line1");
    first->setAlignment(Qt::AlignCenter);
    stage_ = new QLabel(this);
    stage_->setObjectName("line2");
    stage_->setAlignment(Qt::AlignCenter);
    stage_->setMinimumWidth(300);
    bar_ = new QProgressBar(this);
    bar_->setObjectName("progress");
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setAccessibleName("Transfer progress");
    layout->addWidget(first);
    layout->addWidget(stage_);
    layout->addWidget(bar_);
}

void WaitUpDnLoad::SetStageText(const std::string& text) {
    const QString qtext = QString::fromStdString(text);
    QMetaObject::invokeMethod(
        this, [this, qtext] { stage_->setText(qtext); }, Qt::QueuedConnection);
}

void WaitUpDnLoad::Step() {
    QMetaObject::invokeMethod(
        this, [this] { bar_->setValue(std::min(bar_->maximum(), bar_->value() + step_)); },
        Qt::QueuedConnection);
}

void WaitUpDnLoad::Finish(int result) {
    QMetaObject::invokeMethod(
        this, [this, result] { done(result); }, Qt::QueuedConnection);
}
