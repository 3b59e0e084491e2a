// "RS485 Communication": edits the serial line settings, reopens the port with them and
// saves them to "VE485.dat" in the startup folder.
#pragma once

#include <QDialog>

#include "base/messages.h"
#include "link/comm_settings.h"
#include "link/transport.h"

class QButtonGroup;
class QLineEdit;
class NetworkPortBox;
namespace sio {
class LineRouter;
}

class ComConfigDlg : public QDialog {
    Q_OBJECT
  public:
    ComConfigDlg(CommSettings& settings, ControllerLink& link, MessageSink& sink,
                 QWidget* parent = nullptr);

    // Accepted only when the port reopened with the new values (which are then saved).
    void accept() override;

    // Adds the "Network" choice (host and port of a device server) beside the COM ports;
    // chosen, it opens the network connection and keeps the COM port in "VE485.dat".
    void AddNetworkChoice(sio::LineRouter& router);

  private:
    void ReadControls();

    CommSettings& settings_;
    ControllerLink& link_;
    MessageSink& sink_;
    QButtonGroup* port_;
    QButtonGroup* baud_;
    QButtonGroup* parity_;
    QButtonGroup* stop_;
    QButtonGroup* data_;
    QLineEdit* txDelay_;
    QLineEdit* rxWait_;
    NetworkPortBox* network_ = nullptr;
};
