/*
 * Shows the network line settings as a radio button with host and port edits, and moves them
 * between these widgets and the router. The constructor fills the widgets from the router's
 * current settings. Shown reads them back onto a copy of those settings, and Apply hands that copy
 * to the router. Save writes the router's settings, not the widgets', so edits reach the file only
 * after Apply.
 */
#include "link/network_port_box.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "base/files.h"
#include "link/network_settings.h"

NetworkPortBox::NetworkPortBox(sio::LineRouter& router, QWidget* parent)
    : QGroupBox("Network", parent), router_(router) {
    setObjectName("Network Port");
    const sio::NetworkSettings network = router_.Network();
    auto* grid = new QGridLayout(this);
    choice_ = new QRadioButton("Network", this);
    choice_->setObjectName("Network");
    choice_->setToolTip("A device server in raw TCP mode instead of a COM port");
    host_ = new QLineEdit(QString::fromStdString(network.host), this);
    host_->setObjectName("Host");
    host_->setMaxLength(255);
    port_ = new QLineEdit(QString::number(network.port), this);
    port_->setObjectName("TCP Port");
    port_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{1,5}"), port_));
    port_->setFixedWidth(80);
    auto* hostLabel = new QLabel("&Host", this);
    hostLabel->setBuddy(host_);
    auto* portLabel = new QLabel("P&ort", this);
    portLabel->setBuddy(port_);
    auto* note = new QLabel("(device server in raw TCP mode)", this);
    note->setStyleSheet("color: gray");
    grid->addWidget(choice_, 0, 0);
    grid->addWidget(note, 0, 1, 1, 3);
    grid->addWidget(hostLabel, 1, 0);
    grid->addWidget(host_, 1, 1);
    grid->addWidget(portLabel, 1, 2);
    grid->addWidget(port_, 1, 3);
    grid->setColumnStretch(1, 1);
    choice_->setChecked(network.enabled);
}

sio::NetworkSettings NetworkPortBox::Shown() const {
    // Starting from the router's copy keeps the fields this box does not show, such as the
    // time-outs.
    sio::NetworkSettings network = router_.Network();
    network.enabled = choice_->isChecked();
    network.host = host_->text().trimmed().toStdString();
    const int port = port_->text().toInt();
    // Empty or out-of-range text keeps the router's port: "0" or "70000" changes nothing.
    if (port >= 1 && port <= 65535)
        network.port = port;
    return network;
}

void NetworkPortBox::Apply() {
    router_.SetNetwork(Shown());
}

bool NetworkPortBox::Save(MessageSink& sink) {
    return SaveNetworkSettings(router_.Network(), StartupDir(), sink);
}
