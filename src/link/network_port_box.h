// The "Network" choice of the communication dialog: a device server in raw TCP mode, by host
// and port, chosen instead of a COM port. Its values live in "VE485net.ini".
#pragma once

#include <QGroupBox>

#include "base/messages.h"
#include "sio/network_serial.h"

class QLineEdit;
class QRadioButton;

class NetworkPortBox : public QGroupBox {
    Q_OBJECT
  public:
    NetworkPortBox(sio::LineRouter& router, QWidget* parent);

    QRadioButton* Choice() const { return choice_; }
    // Gives the router the values shown (the network chosen or not).
    void Apply();
    // Saves them to "VE485net.ini" in the startup folder.
    bool Save(MessageSink& sink);

  private:
    sio::NetworkSettings Shown() const;

    sio::LineRouter& router_;
    QRadioButton* choice_;
    QLineEdit* host_;
    QLineEdit* port_;
};
