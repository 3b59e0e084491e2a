/*
 * Scans controller addresses 1 to 99 on a worker thread and lists the controllers that answer, so
 * the user can pick one to upload. The worker reports each probe and each hit through
 * QueuedObserver, which posts them to the dialog's GUI thread, and it finally posts Finished. The
 * dialog claims the line by setting the shared TransferRunning flag and starting an activity, and
 * StopWorker releases both after joining the thread. Cancel only asks the worker to stop, and the
 * dialog stays open until Finished arrives.
 */
#include "shell/line_scan_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kFirstAddress = 1;
constexpr int kLastAddress = 99;
constexpr const char* kActivity = "Scan of addresses 1 to 99";

// Passes the scan's calls from the worker to the dialog on the GUI thread.
class QueuedObserver : public ScanObserver {
  public:
    // Each callback runs as a queued call in target's thread, so the worker never touches widgets,
    // and the hit is copied into the posted call.
    QueuedObserver(QObject* target, std::function<void(int)> probing,
                   std::function<void(const ScanHit&)> found)
        : target_(target), probing_(std::move(probing)), found_(std::move(found)) {}
    void Probing(int address) override {
        QMetaObject::invokeMethod(
            target_, [f = probing_, address] { f(address); }, Qt::QueuedConnection);
    }
    void Found(const ScanHit& hit) override {
        QMetaObject::invokeMethod(
            target_, [f = found_, hit] { f(hit); }, Qt::QueuedConnection);
    }

  private:
    QObject* target_;
    std::function<void(int)> probing_;
    std::function<void(const ScanHit&)> found_;
};

}  // namespace

LineScanDlg::LineScanDlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setObjectName("ScanLineDlg");
    setWindowTitle("Scan Line");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    status_ = new QLabel(this);
    status_->setObjectName("Scan status");
    status_->setAccessibleName("Scan status");
    bar_ = new QProgressBar(this);
    bar_->setObjectName("Scan progress");
    bar_->setAccessibleName("Scan progress");
    bar_->setRange(0, kLastAddress);
    bar_->setValue(0);
    list_ = new QTreeWidget(this);
    list_->setObjectName("Controllers found");
    list_->setAccessibleName("Controllers found");
    list_->setHeaderLabels({"Address", "Series", "Model", "Option"});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(true);
    list_->setMinimumSize(520, 240);
    auto* hint = new QLabel("Double-click a controller to upload its parameters.", this);
    hint->setStyleSheet("color: gray");

    upload_ = new QPushButton("Upload", this);
    upload_->setObjectName("Upload");
    upload_->setEnabled(false);
    upload_->setAutoDefault(false);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("Cancel");
    cancel_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(upload_);
    buttons->addWidget(cancel_);

    layout->addWidget(status_);
    layout->addWidget(bar_);
    layout->addWidget(list_);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { Choose(item); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { upload_->setEnabled(!list_->selectedItems().isEmpty()); });
    connect(upload_, &QPushButton::clicked, this, [this] {
        if (!list_->selectedItems().isEmpty())
            Choose(list_->selectedItems().first());
    });
    connect(cancel_, &QPushButton::clicked, this, &LineScanDlg::reject);

    if (!state_.link.PortOpen()) {
        status_->setText("The port is not open: choose it under Communication > Configuration.");
        cancel_->setText("Close");
        return;
    }
    // exchange(1) claims the flag and tests it in one step; if it was already set, another job
    // holds the line and no worker starts, so StopWorker will not reset a flag this dialog does
    // not own.
    if (state_.PortBusyForTransfer() || state_.flags.TransferRunning.exchange(1) != 0) {
        status_->setText("The line is in use: stop the monitoring, trend or transfer first.");
        cancel_->setText("Close");
        return;
    }
    status_->setText("Asking addresses 1 to 99 ...");
    state_.activity.Begin(kActivity);
    // The worker writes lineFailed_ before posting Finished, so Finished reads a value that has
    // already been set.
    worker_ = std::thread([this] {
        QueuedObserver observer(
            this, [this](int address) { Probing(address); },
            [this](const ScanHit& hit) { Found(hit); });
        bool failed = false;
        ScanLine(state_.link, kFirstAddress, kLastAddress, stop_, &observer, &failed);
        lineFailed_ = failed;
        QMetaObject::invokeMethod(
            this, [this] { Finished(); }, Qt::QueuedConnection);
    });
}

LineScanDlg::~LineScanDlg() {
    StopWorker();
}

// Returns at once when no worker runs, so the activity End and the flag reset happen at most once
// per scan, whether called from Finished, Choose or the destructor; join waits for the probe in
// progress.
void LineScanDlg::StopWorker() {
    if (!worker_.joinable())
        return;
    stop_ = true;
    worker_.join();
    state_.activity.End(kActivity);
    state_.flags.TransferRunning = 0;
}

QString LineScanDlg::StatusText() const {
    return status_->text();
}

// The status text is left alone once a stop is requested, so "Cancelling ..." stays visible.
void LineScanDlg::Probing(int address) {
    lastAddress_ = address;
    bar_->setValue(address);
    if (!stop_)
        status_->setText(QString("Asking address %1 of %2 ...").arg(address).arg(kLastAddress));
}

void LineScanDlg::Found(const ScanHit& hit) {
    ++found_;
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, QString::number(hit.address));
    item->setData(0, Qt::UserRole, hit.address);
    item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(1, QString::fromStdString(hit.series));
    item->setText(2, QString::fromStdString(hit.modelName));
    item->setText(3, QString::fromStdString(hit.optionText));
}

void LineScanDlg::Finished() {
    // Read before StopWorker, which sets stop_ itself, so a scan that ran to its end is not
    // reported as cancelled.
    const bool cancelled = stop_.load();
    StopWorker();
    // One hit reads "1 controller" and three read "3 controllers".
    const QString count =
        found_ == 1 ? QString("1 controller") : QString("%1 controllers").arg(found_);
    if (lineFailed_) {
        status_->setText(
            QString("The line failed at address %1: found %2.").arg(lastAddress_).arg(count));
    } else if (cancelled) {
        status_->setText(
            QString("Cancelled after address %1: found %2.").arg(lastAddress_).arg(count));
    } else {
        bar_->setValue(kLastAddress);
        status_->setText(found_ == 0 ? QString("No controller answered.")
                                     : QString("Found %1.").arg(count));
    }
    cancel_->setText("Close");
    cancel_->setEnabled(true);
}

// Both Cancel and Escape come here; while the worker runs, the dialog only requests a stop and
// disables Cancel, and Finished later turns it into Close.
void LineScanDlg::reject() {
    if (worker_.joinable()) {
        // Within one address the worker reports its end; the list stays.
        stop_ = true;
        cancel_->setEnabled(false);
        status_->setText("Cancelling ...");
        return;
    }
    QDialog::reject();
}

void LineScanDlg::Choose(QTreeWidgetItem* item) {
    if (item == nullptr)
        return;
    // The scan is stopped and joined before accepting, which may block until the current address
    // is done; the chosen address comes from the item's user data.
    StopWorker();
    chosen_ = item->data(0, Qt::UserRole).toInt();
    accept();
}
