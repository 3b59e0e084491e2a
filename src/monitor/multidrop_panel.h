// The multidrop screen on the main window: one small panel per table row, six a row, with
// the row's title, one or two values with their names and three alarm lamps; and the
// controller that creates the panels, runs the session and removes them again.
#pragma once

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "monitor/multidrop_session.h"
#include "monitor/multidrop_table.h"

struct AppState;

class MultiDropPanel : public QFrame {
    Q_OBJECT
  public:
    // The panel of `row`: title bar " title", the two names; the values empty, lamps off.
    MultiDropPanel(const MultiDropRow& row, const QFont& valueFont, QWidget* parent);

    void SetValues(const QString& value1, const QString& value2);
    // Lamp n is lit when bit n - 1 is set.
    void SetLamps(int alarmBits);

    QString Title() const { return title_->text(); }
    QString Value1() const { return value1_->text(); }
    QString Value2() const { return value2_->text(); }
    int Lamps() const { return lamps_; }
    // How often the lamps were redrawn.
    int LampRedraws() const { return lampRedraws_; }

    // The size of a panel in pixels, frame included; it sets the grid of the screen.
    static QSize PanelSize();

  private:
    QLabel* AddLabel(const QString& name, const QRect& dialogUnits, const QString& text);

    QLabel* title_;
    QLabel* value1_;
    QLabel* value2_;
    std::array<QLabel*, 3> lamp_{};
    int lamps_ = 0;
    int lampRedraws_ = 0;
};

// Runs multidrop monitoring for the main window: the table, the panels and the session.
class MultidropScreen {
  public:
    // `started` and `ended` are called from the session's thread when polling begins and when
    // the thread has ended (the main window posts UM_MULTIDROP_STARTED / _ENDED).
    MultidropScreen(AppState& state, std::function<void()> started, std::function<void()> ended);
    ~MultidropScreen();

    // The table the run polls; it lives as long as the program.
    MultiDropTable& Table() { return table_; }

    // Creates one panel per row on `area` and starts the session (the old one, if any, is
    // finished first). Nothing happens when the table has no rows.
    void Start(QWidget* area);
    // After the window cleared MultidropRun: the panels and their font go at once; the
    // session ends by itself.
    void RemovePanels();

    const std::vector<QPointer<MultiDropPanel>>& Panels() const { return panels_; }
    // The pauses of the session (tests shorten them).
    void SetTiming(MultidropSession::Timing timing) { timing_ = timing; }

  private:
    class Sink;

    AppState& state_;
    std::function<void()> started_;
    std::function<void()> ended_;
    MultiDropTable table_;
    std::vector<QPointer<MultiDropPanel>> panels_;
    std::unique_ptr<QFont> valueFont_;
    MultidropSession::Timing timing_;
    std::unique_ptr<Sink> sink_;
    std::unique_ptr<MultidropSession> session_;
};
