/*
 * Builds the line texts of the status bar and refreshes them. Each text comes from a free function
 * that reads only its arguments. LineStatusBar polls the shared AppState on a timer and puts each
 * text into its own label. The labels are kept for the whole life of the bar, and the getters read
 * them back.
 */
#include "shell/line_status_bar.h"

#include <QDateTime>
#include <QLabel>
#include <QTimer>

namespace {

// The object name and the accessible name are the same string, so code and assistive tools find a
// field by the same name. Only the field given stretch 1 takes the spare width of the bar.
QLabel* Field(QStatusBar* bar, const QString& name, int stretch) {
    auto* label = new QLabel(bar);
    label->setObjectName(name);
    label->setAccessibleName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(label, stretch);
    return label;
}

}  // namespace

QString LinePortText(const CommSettings& settings, const sio::LineRouter* router) {
    if (router) {
        const sio::LineRouter::Status status = router->LineStatus();
        // An open port shows the route it was opened with; a closed one the route it will take.
        const bool network = status.open ? status.network : router->Network().enabled;
        if (network) {
            const std::string target =
                status.open ? status.target : sio::NetworkTarget(router->Network());
            return QString::fromStdString("Network -> " + target);
        }
    }
    // Port is zero-based, so Port 0 is shown as "COM1".
    const QString com = QString("COM%1").arg(settings.Port + 1);
    const QString described = QString::fromStdString(sio::PortDeviceDescription(settings.Port));
    // An empty description means the platform has no device for this port.
    if (described.isEmpty())
        return com + " (no such port)";
    // Avoids "COM1 -> COM1 -> ..." when the description already carries the port name.
    if (described.startsWith(com + " -> "))
        return described;
    return com + " -> " + described;
}

QString LineSettingsText(const CommSettings& settings) {
    const int baud = sio::BaudRateOfCode(settings.BaudCode);
    // Parity 1 gives 'O', 2 gives 'E', any other value 'N'. StopBits 2 gives 2 and any other value
    // 1. So DataBits 8, Parity 0 and StopBits 1 with a 9600 baud code read "9600 8N1".
    const char parity = settings.Parity == 1 ? 'O' : settings.Parity == 2 ? 'E' : 'N';
    return QString("%1 %2%3%4")
        .arg(baud > 0 ? QString::number(baud) : QString("?"))
        .arg(settings.DataBits)
        .arg(QChar(parity))
        .arg(settings.StopBits == 2 ? 2 : 1);
}

QString LineStateText(bool open, const sio::LineRouter* router) {
    // An open port shows "Open" even if a failure from an earlier attempt is still recorded.
    if (open)
        return "Open";
    if (router) {
        const sio::LineRouter::Status status = router->LineStatus();
        if (status.failureCode != 0) {
            // The router's own failure text wins; the code is turned into text only when no text
            // was stored.
            const std::string reason = status.failureText.empty()
                                           ? SioErrorText(status.failureCode, status.systemError)
                                           : status.failureText;
            return QString::fromStdString("Failed: " + reason);
        }
    }
    return "Closed";
}

QString LineActivityText(const std::vector<std::string>& running) {
    if (running.empty())
        return "Idle";
    QStringList parts;
    for (const std::string& text : running)
        parts << QString::fromStdString(text);
    return parts.join(" + ");
}

QString LastReplyText(long long lastGoodReplyMs) {
    // Zero or a negative time means no good reply since start. Otherwise the time is shown in
    // local time.
    if (lastGoodReplyMs <= 0)
        return "No reply yet";
    return "Last good reply " +
           QDateTime::fromMSecsSinceEpoch(lastGoodReplyMs).toString("HH:mm:ss");
}

LineStatusBar::LineStatusBar(AppState& state, QWidget* parent) : QStatusBar(parent), state_(state) {
    setObjectName("Line Status");
    setSizeGripEnabled(false);
    port_ = Field(this, "Port", 0);
    settings_ = Field(this, "Line settings", 0);
    line_ = Field(this, "Line state", 0);
    activity_ = Field(this, "Activity", 1);
    reply_ = Field(this, "Last reply", 0);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &LineStatusBar::Refresh);
    // 500 ms gives the twice-a-second refresh. The timer is parented to the bar, so it stops with
    // it.
    timer->start(500);
    // Fills the fields at once instead of leaving them blank for the first half second.
    Refresh();
}

void LineStatusBar::Refresh() {
    port_->setText(LinePortText(state_.settings, state_.router));
    settings_->setText(LineSettingsText(state_.settings));
    const QString line = LineStateText(state_.link.PortOpen(), state_.router);
    line_->setText(line);
    // The colour depends on the exact strings from LineStateText. "Open" is green, "Closed" uses
    // the default colour, and any other text (a "Failed: ..." one) is red.
    line_->setStyleSheet(line == "Open"     ? "color: #006400"
                         : line == "Closed" ? QString()
                                            : "color: #b00000");
    activity_->setText(LineActivityText(state_.activity.Running()));
    reply_->setText(LastReplyText(state_.link.LastGoodReplyMs()));
}

QString LineStatusBar::PortText() const {
    return port_->text();
}
QString LineStatusBar::SettingsText() const {
    return settings_->text();
}
QString LineStatusBar::StateText() const {
    return line_->text();
}
QString LineStatusBar::ActivityText() const {
    return activity_->text();
}
QString LineStatusBar::ReplyText() const {
    return reply_->text();
}
