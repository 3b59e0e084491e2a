// The status bar of the main window, below the client area: which port the line uses and
// where it leads, its settings, whether it is open (or why it failed), what uses it now and
// when the last good reply came. It reads the shared state on a short timer, so activities
// only have to begin and end their entry in AppState::activity.
#pragma once

#include <QStatusBar>

#include "app/app_state.h"

class QLabel;

// The texts, apart from the widget so that they can be checked directly.
// "COM1 -> /dev/ttyUSB0", "COM2 -> /dev/ttyS1", "Network -> 192.168.1.50:4001".
QString LinePortText(const CommSettings& settings, const sio::LineRouter* router);
// "9600 8N1", "1200 7E2".
QString LineSettingsText(const CommSettings& settings);
// "Open", "Closed", "Failed: <reason>".
QString LineStateText(bool open, const sio::LineRouter* router);
// "Idle", or the running activities joined by " + ".
QString LineActivityText(const std::vector<std::string>& running);
// "Last good reply 14:03:22", or "No reply yet".
QString LastReplyText(long long lastGoodReplyMs);

class LineStatusBar : public QStatusBar {
    Q_OBJECT
  public:
    LineStatusBar(AppState& state, QWidget* parent);

    // Reads the state again (the timer does it twice a second).
    void Refresh();

    QString PortText() const;
    QString SettingsText() const;
    QString StateText() const;
    QString ActivityText() const;
    QString ReplyText() const;

  private:
    AppState& state_;
    QLabel* port_;
    QLabel* settings_;
    QLabel* line_;
    QLabel* activity_;
    QLabel* reply_;
};
