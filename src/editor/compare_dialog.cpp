/*
 * Reads a controller and shows how its parameters differ from the current set.
 * RunCompareWithController first checks that a model is loaded and the line is free, then asks for
 * an address and claims TransferRunning. It then runs CompareWithController on a worker thread
 * while CompareProgressDlg runs modally on the GUI thread. The worker reports through the
 * ProgressSink methods, which queue their widget updates to the dialog, and ends with Finish,
 * which closes it. The outcome then selects an error box, nothing, or a CompareResultDlg whose
 * table rows come from TextsOfRow.
 */
#include "editor/compare_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <thread>

#include "catalogue/models.h"
#include "editor/compare_texts.h"
#include "ui/message_box.h"

namespace {

constexpr const char* kTitle = "Compare with Controller";

}  // namespace

// ---- Address ------------------------------------------------------------------------------

CompareAddressDlg::CompareAddressDlg(int address, QWidget* parent) : QDialog(parent) {
    setObjectName("CompareAddressDlg");
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    address_ = new QSpinBox(this);
    address_->setObjectName("Address");
    address_->setRange(1, 99);
    // A stored address outside 1-99 opens at the nearest end: 0 shows as 1, 150 as 99.
    address_->setValue(std::clamp(address, 1, 99));
    auto* label = new QLabel("Controller &Address (1-99)", this);
    label->setBuddy(address_);
    row->addWidget(label);
    row->addWidget(address_);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* compare = buttons->addButton("Compare", QDialogButtonBox::AcceptRole);
    compare->setObjectName("Compare");
    // As the default button, Compare is pressed by Return, which accepts the dialog through the
    // AcceptRole wiring below.
    compare->setDefault(true);
    QPushButton* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CompareAddressDlg::Address() const {
    return address_->value();
}

// ---- Progress -----------------------------------------------------------------------------

CompareProgressDlg::CompareProgressDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("CompareProgressDlg");
    setWindowTitle("Comparing ...");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* first = new QLabel("Reading the controller to compare !", this);
    first->setAlignment(Qt::AlignCenter);
    stage_ = new QLabel(this);
    stage_->setObjectName("line2");
    stage_->setAlignment(Qt::AlignCenter);
    stage_->setMinimumWidth(300);
    bar_ = new QProgressBar(this);
    bar_->setObjectName("progress");
    bar_->setAccessibleName("Compare progress");
    bar_->setRange(0, 100);
    bar_->setValue(0);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("Cancel");
    connect(cancel_, &QPushButton::clicked, this, &CompareProgressDlg::reject);
    layout->addWidget(first);
    layout->addWidget(stage_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignCenter);
}

void CompareProgressDlg::SetStageText(const std::string& text) {
    // The QString is built here so the queued lambda owns its copy after the caller's string is
    // gone.
    const QString qtext = QString::fromStdString(text);
    // Called from the worker; the queued call runs the update in the dialog's thread, because
    // widgets may be touched only from the GUI thread.
    QMetaObject::invokeMethod(
        this, [this, qtext] { stage_->setText(qtext); }, Qt::QueuedConnection);
}

void CompareProgressDlg::Step() {
    QMetaObject::invokeMethod(
        this, [this] { bar_->setValue(std::min(bar_->maximum(), bar_->value() + 5)); },
        Qt::QueuedConnection);
}

void CompareProgressDlg::Finish() {
    // Queued like the other updates, so if the worker ends before exec starts its loop, the event
    // still waits and closes the dialog once exec runs.
    QMetaObject::invokeMethod(
        this, [this] { done(0); }, Qt::QueuedConnection);
}

void CompareProgressDlg::reject() {
    // The read ends within one exchange and then closes the dialog.
    cancelled_ = true;
    // Disabling Cancel keeps a second press from repeating the stage text.
    cancel_->setEnabled(false);
    stage_->setText("Cancelling ...");
}

// ---- Result -------------------------------------------------------------------------------

CompareResultDlg::CompareResultDlg(const ParamSet& current, int address,
                                   const CompareResult& result, QWidget* parent)
    : QDialog(parent) {
    setObjectName("CompareResultDlg");
    setWindowTitle(QString::fromStdString(TitleWithModel(kTitle, current.ModelName)));
    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setObjectName("Summary");
    summary_->setAccessibleName("Summary");
    mismatch_ = new QLabel(QString::fromStdString(result.mismatch), this);
    mismatch_->setObjectName("Mismatch");
    mismatch_->setAccessibleName("Mismatch");
    mismatch_->setWordWrap(true);
    mismatch_->setStyleSheet("color: #b00000; font-weight: bold");
    // The mismatch line appears only when the result carries one, so its visibility doubles as the
    // "has mismatch" test in MismatchText.
    mismatch_->setVisible(!result.mismatch.empty());
    table_ = new QTableWidget(this);
    table_->setObjectName("Differences");
    table_->setAccessibleName("Differences");
    table_->setColumnCount(4);
    table_->setHorizontalHeaderLabels({"Group", "Parameter", "Set Value", "Controller Value"});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setRowCount(static_cast<int>(result.rows.size()));
    for (int r = 0; r < static_cast<int>(result.rows.size()); ++r) {
        // Each row is turned into four strings: group, mnemonic, set value and controller value.
        const CompareRowTexts t =
            TextsOfRow(current, result.controller, result.rows[static_cast<std::size_t>(r)]);
        const std::string cells[4] = {t.group, t.label, t.setValue, t.controllerValue};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(cells[c]));
            // The two value columns are right-aligned so their decimals line up.
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(r, c, item);
        }
    }
    table_->setMinimumSize(460, 160);

    const QString where = QString("address %1").arg(address);
    // A model mismatch outranks any rows: the summary says nothing was compared and the table is
    // hidden, even if rows exist.
    if (result.outcome == CompareResult::kModelMismatch) {
        summary_->setText("Nothing compared: the controller at " + where + " is another model.");
        table_->hide();
    } else if (result.rows.empty()) {
        summary_->setText("No difference");
        table_->hide();
    } else {
        // One row reads in the singular; for example three rows at address 7 give "3 parameters
        // differ from the controller at address 7."
        summary_->setText(result.rows.size() == 1
                              ? QString("1 parameter differs from the controller at %1.").arg(where)
                              : QString("%1 parameters differ from the controller at %2.")
                                    .arg(result.rows.size())
                                    .arg(where));
    }
    QFont big = summary_->font();
    big.setBold(true);
    summary_->setFont(big);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton("Close", QDialogButtonBox::RejectRole);
    close->setObjectName("Close");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* compared =
        new QLabel(QString("The set (%1) compared with the controller at address %2 (%3).")
                       .arg(QString::fromStdString(current.ModelName))
                       .arg(address)
                       .arg(QString::fromStdString(ModelNameOf(result.controller.ModelIndex))),
                   this);
    compared->setObjectName("Compared");
    compared->setStyleSheet("color: gray");
    setMinimumWidth(420);
    layout->addWidget(summary_);
    layout->addWidget(compared);
    layout->addWidget(mismatch_);
    layout->addWidget(table_);
    layout->addWidget(buttons);
}

QString CompareResultDlg::SummaryText() const {
    return summary_->text();
}

QString CompareResultDlg::MismatchText() const {
    // isVisibleTo(this) answers correctly before the dialog is shown, returning an empty string
    // whenever the result had no mismatch.
    return mismatch_->isVisibleTo(this) ? mismatch_->text() : QString();
}

// ---- Command ------------------------------------------------------------------------------

CompareResult::Outcome RunCompareWithController(AppState& state, QWidget* owner) {
    // Without a known model word there is no set whose entries could be compared.
    if (FindModel(state.params.ModelWord) == nullptr) {
        ui::ShowMessage(owner, MsgIcon::Exclamation, kTitle,
                        "There is no parameter set to compare.\nMake, open or upload one first.");
        return CompareResult::kFailed;
    }
    // The read needs the line to itself, so monitoring, trend or another transfer blocks it.
    if (state.PortBusyForTransfer()) {
        ui::ShowMessage(owner, MsgIcon::Exclamation, kTitle,
                        "The line is in use.\nStop the monitoring, trend or transfer first.");
        return CompareResult::kFailed;
    }
    CompareAddressDlg ask(state.TargetAddress, owner);
    if (ask.exec() != QDialog::Accepted)
        return CompareResult::kCancelled;
    const int address = ask.Address();
    // The chosen address is kept as the default for the next compare.
    state.TargetAddress = address;
    // exchange claims the flag atomically; if another transfer already holds it, the command ends
    // with kFailed and no message, leaving the flag untouched.
    if (state.flags.TransferRunning.exchange(1) != 0)
        return CompareResult::kFailed;

    CompareProgressDlg progress(owner);
    CompareResult result;
    const ParamSet& current = state.params;
    // The worker uses the locals result, progress, current and address by reference; they outlive
    // it because join follows exec in this scope.
    std::thread worker([&] {
        ScopedLineActivity activity(state.activity,
                                    "Compare with address " + std::to_string(address));
        result =
            CompareWithController(state.link, current, address, progress, progress.CancelFlag());
        progress.Finish();
    });
    // exec returns only when Finish's queued done runs; Cancel alone leaves it waiting for the
    // read to end.
    progress.exec();
    // The join comes before result is read, so the worker's assignment is complete.
    worker.join();
    // The flag is released only after the join, so no new transfer can start while the worker
    // still uses the link.
    state.flags.TransferRunning = 0;

    // A cancel shows nothing, a failure shows the worker's failure text, and any other outcome, a
    // model mismatch included, opens the result dialog.
    switch (result.outcome) {
        case CompareResult::kCancelled:
            break;
        case CompareResult::kFailed:
            ui::ShowMessage(owner, MsgIcon::Error, "Compare Error !",
                            QString::fromStdString(result.failure));
            break;
        default: {
            CompareResultDlg dialog(current, address, result, owner);
            dialog.exec();
            break;
        }
    }
    return result.outcome;
}
