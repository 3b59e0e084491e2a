// "WaitUpDnLoad": the progress dialog of an upload or download. Its second text line and its
// bar are driven by the transfer, which runs on a worker thread; the dialog implements the
// transfer's ProgressSink by queueing each call to the GUI thread.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>

#include "base/progress.h"

class WaitUpDnLoad : public QDialog, public ProgressSink {
    Q_OBJECT
  public:
    // `upload`: title "UpLoading ..." and a step of 5, else "DownLoading ..." and a step of 10.
    WaitUpDnLoad(bool upload, QWidget* parent);

    // ProgressSink, callable from any thread.
    void SetStageText(const std::string& text) override;
    void Step() override;

    // Closes the dialog with `result` once the calls queued before it have been shown.
    // Callable from any thread.
    void Finish(int result);

    int Value() const { return bar_->value(); }
    QString StageText() const { return stage_->text(); }

    // The user cannot close it; it closes when the transfer ends.
    void reject() override {}

  private:
    int step_;
    QLabel* stage_;
    QProgressBar* bar_;
};
