// "RS485 Communication": edits the serial line settings, reopens the port with them and
// saves them to "VE485.dat" in the startup folder.
#pragma once

#include <QDialog>

#include "base/messages.h"
#include "link/comm_settings.h"
#include "link/transport.h"

class QButtonGroup;
class QLineEdit;

class ComConfigDlg : public QDialog {
    Q_OBJECT
  public:
    ComConfigDlg(CommSettings& settings, ControllerLink& link, MessageSink& sink,
                 QWidget* parent = nullptr);

    // Accepted only when the port reopened with the new values (which are then saved).
    void accept() override;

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
};
