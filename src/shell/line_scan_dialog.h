// "Scan Line": asks every address 1..99 who is there, with progress and Cancel, and lists what
// answered (address, series, model, option fit). Double-clicking a row, or Upload, chooses
// that controller for an upload. The scan holds the line as a transfer does.
#pragma once

#include <QDialog>
#include <atomic>
#include <thread>

#include "app/app_state.h"
#include "transfer/line_scan.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class LineScanDlg : public QDialog {
    Q_OBJECT
  public:
    // Starts the scan at once when the port is open and free.
    LineScanDlg(AppState& state, QWidget* parent);
    ~LineScanDlg() override;

    // The address chosen for an upload; 0 when none was.
    int ChosenAddress() const { return chosen_; }
    bool Scanning() const { return worker_.joinable(); }
    QString StatusText() const;
    QTreeWidget* List() const { return list_; }

    // Cancel stops a running scan within one address and keeps the list; once the scan has
    // ended it closes the dialog.
    void reject() override;
    // Chooses the controller of a row (ends a running scan first).
    void Choose(QTreeWidgetItem* item);

  private:
    void Probing(int address);
    void Found(const ScanHit& hit);
    void Finished();
    void StopWorker();

    AppState& state_;
    QLabel* status_;
    QProgressBar* bar_;
    QTreeWidget* list_;
    QPushButton* upload_;
    QPushButton* cancel_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> lineFailed_{false};
    int lastAddress_ = 0;
    int found_ = 0;
    int chosen_ = 0;
};
