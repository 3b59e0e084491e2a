/*
 * Builds the serial settings dialog from radio groups whose button ids encode each setting, checks
 * the ids derived from the record's fields to show it, and on OK reads the checked ids back into
 * the record, reopens the line and saves. The constructor's Check calls and ReadControls share the
 * same id ranges, so an id changed in one place needs the same change in the other. An optional
 * network choice joins the COM port group as id 90, which makes it exclusive with the COM buttons.
 */
#include "link/comm_config_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "base/files.h"
#include "link/network_port_box.h"
#include "sio/serial.h"

namespace {

// A group box of radio buttons with the given ids, laid out in `columns` columns.
QGroupBox* RadioGroup(QWidget* parent, const QString& title, QButtonGroup*& group,
                      const QStringList& labels, int firstId, int columns = 1) {
    // Buttons get ids firstId, firstId+1, ... in label order and fill the grid row by row: with 2
    // columns, label 3 goes to row 1, column 1. The labels double as object names.
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < labels.size(); ++i) {
        auto* radio = new QRadioButton(labels[i], box);
        radio->setObjectName(labels[i]);
        group->addButton(radio, firstId + i);
        grid->addWidget(radio, i / columns, i % columns);
    }
    return box;
}

QLineEdit* NumberBox(QWidget* parent, const QString& name, int value) {
    auto* edit = new QLineEdit(QString::number(value), parent);
    edit->setObjectName(name);
    edit->setMaxLength(5);
    edit->setAlignment(Qt::AlignCenter);
    // Up to five digits, and the validator also accepts an empty box.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), edit));
    edit->setFixedWidth(80);
    return edit;
}

// An id with no button, as from an out-of-range field, leaves the group with nothing checked.
void Check(QButtonGroup* group, int id) {
    if (auto* b = group->button(id))
        b->setChecked(true);
}

}  // namespace

ComConfigDlg::ComConfigDlg(CommSettings& settings, ControllerLink& link, MessageSink& sink,
                           QWidget* parent)
    : QDialog(parent), settings_(settings), link_(link), sink_(sink) {
    setObjectName("ComConfigDlg");
    setWindowTitle("RS485 Communication");

    // COM1..COM15, ids 11..25, each with the device it opens on this system.
    auto* portBox = new QGroupBox("COM Port", this);
    auto* portGrid = new QGridLayout(portBox);
    port_ = new QButtonGroup(portBox);
    for (int i = 0; i < sio::kMaxPorts; ++i) {
        const QString name = QString("COM%1").arg(i + 1);
        auto* radio = new QRadioButton(name, portBox);
        radio->setObjectName(name);
        port_->addButton(radio, 11 + i);
        auto* path = new QLabel(QString::fromStdString(sio::PortDeviceDescription(i)), portBox);
        path->setObjectName(name + " device");
        path->setStyleSheet("color: gray");
        radio->setToolTip(path->text());
        // Each column pair takes eight ports: COM10 (i = 9) goes to row 1, with its radio in
        // column 2 and its device text in column 3.
        const int row = i % 8, col = (i / 8) * 2;
        portGrid->addWidget(radio, row, col);
        portGrid->addWidget(path, row, col + 1);
    }

    // Baud ids 33..36 equal BaudCode 2..5 plus 31; parity ids 50..52 equal 50 plus Parity.
    auto* baudBox = RadioGroup(this, "Baud Rates", baud_, {"1200", "2400", "4800", "9600"}, 33);
    auto* parityBox = RadioGroup(this, "Parity", parity_, {"NONE", "ODD", "EVEN"}, 50);
    auto* stopBox = new QGroupBox("Stop Bit", this);
    {
        auto* v = new QVBoxLayout(stopBox);
        stop_ = new QButtonGroup(stopBox);
        auto* one = new QRadioButton("1 bit", stopBox);
        auto* two = new QRadioButton("2 bits", stopBox);
        one->setObjectName("1 bit");
        two->setObjectName("2 bits");
        stop_->addButton(one, 61);
        // Ids 61 and 63 equal 61 plus StopBits 0 or 2.
        stop_->addButton(two, 63);
        v->addWidget(one);
        v->addWidget(two);
    }
    // Ids 64 and 65 equal 57 plus DataBits 7 or 8.
    auto* dataBox = RadioGroup(this, "Data Len", data_, {"7 bits", "8 bits"}, 64);

    txDelay_ = NumberBox(this, "Tx Delay Time", settings_.TxDelay);
    rxWait_ = NumberBox(this, "Rx Wait Time", settings_.RxWait);
    auto* timing = new QGridLayout;
    auto* txLabel = new QLabel("&Tx Delay Time", this);
    auto* rxLabel = new QLabel("&Rx Wait Time", this);
    txLabel->setBuddy(txDelay_);
    rxLabel->setBuddy(rxWait_);
    timing->addWidget(txLabel, 0, 0);
    timing->addWidget(txDelay_, 0, 1);
    timing->addWidget(new QLabel("(msec, Default = 20)", this), 0, 2);
    timing->addWidget(rxLabel, 1, 0);
    timing->addWidget(rxWait_, 1, 1);
    timing->addWidget(new QLabel("(x20 msec, Default = 40)", this), 1, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("OK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &ComConfigDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ComConfigDlg::reject);

    auto* right = new QVBoxLayout;
    auto* lineRow = new QHBoxLayout;
    lineRow->addWidget(baudBox);
    lineRow->addWidget(parityBox);
    auto* bitsRow = new QHBoxLayout;
    bitsRow->addWidget(stopBox);
    bitsRow->addWidget(dataBox);
    right->addLayout(lineRow);
    right->addLayout(bitsRow);
    right->addLayout(timing);
    right->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(portBox);
    top->addLayout(right);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(buttons);

    // Show the record as it is.
    Check(port_, 11 + settings_.Port);
    // A BaudCode of 5 (9600) checks id 36, the fourth button; a code outside 2..5 checks nothing.
    Check(baud_, 31 + settings_.BaudCode);
    Check(parity_, 50 + settings_.Parity);
    Check(stop_, 61 + settings_.StopBits);
    Check(data_, 57 + settings_.DataBits);
}

void ComConfigDlg::ReadControls() {
    // Returns the position of the first checked button among `count` ids starting at firstId, or
    // -1 when none of them is checked.
    auto checkedIndex = [](QButtonGroup* group, int firstId, int count) {
        for (int i = 0; i < count; ++i) {
            if (auto* b = group->button(firstId + i); b && b->isChecked())
                return i;
        }
        return -1;
    };
    // Only the first kMaxPorts - 1 ids are scanned; when none of them is checked, whether the last
    // COM port or the network choice is, Port becomes the last index.
    const int port = checkedIndex(port_, 11, sio::kMaxPorts - 1);
    settings_.Port = port < 0 ? sio::kMaxPorts - 1 : port;
    const int baud = checkedIndex(baud_, 33, 4);
    // Position 0..3 maps to code 2..5; nothing checked gives 5 (9600).
    settings_.BaudCode = 2 + (baud < 0 ? 3 : baud);
    // Any parity button other than ids 50 and 51 counts as even; likewise only id 61 gives one
    // stop bit and only id 64 gives seven data bits.
    settings_.Parity = parity_->button(50)->isChecked()   ? 0
                       : parity_->button(51)->isChecked() ? 1
                                                          : 2;
    settings_.StopBits = stop_->button(61)->isChecked() ? 0 : 2;
    settings_.DataBits = data_->button(64)->isChecked() ? 7 : 8;
    settings_.TxDelay = txDelay_->text().toInt();  // an empty box gives 0
    settings_.RxWait = rxWait_->text().toInt();
}

void ComConfigDlg::accept() {
    // The port is closed before the new values are read, so that OpenCommPort below opens it
    // afresh with them.
    if (link_.PortOpen())
        link_.CloseCommPort();
    // Port is kept here because ReadControls overwrites it even when the network choice is
    // checked.
    const int comPort = settings_.Port;
    ReadControls();
    if (network_) {
        network_->Apply();
        if (network_->Choice()->isChecked())
            settings_.Port = comPort;  // no COM port is checked: keep the one there was
    }
    // OpenCommPort reports success as 1; any other value counts as failure.
    if (link_.OpenCommPort() != 1) {
        sink_.Show(MsgIcon::Error, "Communication Error!",
                   "On Line Failure!\nCheck Communication Condition");
        return;  // stays open with the new values in the record and the port closed
    }
    // Saving happens only after a successful open; the network settings are saved whatever
    // SaveCommSettings returns.
    SaveCommSettings(settings_, StartupDir(), sink_);
    if (network_)
        network_->Save(sink_);
    QDialog::accept();
}

void ComConfigDlg::AddNetworkChoice(sio::LineRouter& router) {
    // A second call does nothing, so the group never gets two buttons with id 90.
    if (network_)
        return;
    network_ = new NetworkPortBox(router, this);
    // Checked again once in the group, so that the COM port's button goes off.
    const bool chosen = network_->Choice()->isChecked();
    network_->Choice()->setChecked(false);
    port_->addButton(network_->Choice(), 90);
    network_->Choice()->setChecked(chosen);
    // Between the ports and settings and the OK/Cancel row.
    if (auto* main = qobject_cast<QVBoxLayout*>(layout()))
        main->insertWidget(main->count() - 1, network_);
}
