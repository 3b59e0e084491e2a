// Compare with Controller: asks for the address, reads that controller into a scratch set on a
// worker thread under a progress dialog with Cancel, and shows the parameters whose values
// differ from the current set (or "No difference"), with a model or option mismatch said
// plainly. The current set is never changed.
#pragma once

#include <QDialog>
#include <atomic>

#include "app/app_state.h"
#include "base/progress.h"
#include "transfer/compare.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

// "Compare with Controller": the address to compare with.
class CompareAddressDlg : public QDialog {
    Q_OBJECT
  public:
    CompareAddressDlg(int address, QWidget* parent);
    int Address() const;

  private:
    QSpinBox* address_;
};

// "Comparing ...": the progress of the read; Cancel stops it within one exchange.
class CompareProgressDlg : public QDialog, public ProgressSink {
    Q_OBJECT
  public:
    explicit CompareProgressDlg(QWidget* parent);
    // ProgressSink, callable from any thread.
    void SetStageText(const std::string& text) override;
    void Step() override;
    void Finish();  // from any thread
    const std::atomic<bool>& CancelFlag() const { return cancelled_; }
    void reject() override;  // Cancel

  private:
    QLabel* stage_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    std::atomic<bool> cancelled_{false};
};

// The result, titled "Compare with Controller (<model>)".
class CompareResultDlg : public QDialog {
    Q_OBJECT
  public:
    CompareResultDlg(const ParamSet& current, int address, const CompareResult& result,
                     QWidget* parent);
    QString SummaryText() const;
    QString MismatchText() const;
    QTableWidget* Table() const { return table_; }

  private:
    QLabel* summary_;
    QLabel* mismatch_;
    QTableWidget* table_;
};

// The whole command, from the function selection or the Parameter menu. Returns the outcome
// shown (kFailed also when nothing could be started).
CompareResult::Outcome RunCompareWithController(AppState& state, QWidget* owner);
