// The single monitoring display in the main window's client area (the item names, values and
// units, the operator's lists and Set SV buttons, the address, sampling time and setup file
// name, and the graph of the recent samples), and SingleMonitor, which runs the setup dialog,
// starts and ends the run and carries the operator's choices to it.
#pragma once

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "app/app_state.h"
#include "graphdata/graph_points.h"
#include "monitor/single_session.h"
#include "monitor/single_setup.h"

// A static that reports double clicks (the SV value boxes).
class ClickLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;
  signals:
    void doubleClicked();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class SingleDisplay : public QWidget {
    Q_OBJECT
  public:
    SingleDisplay(const SinglePlan& plan, const SingleMoniSetup& setup, const QString& fileName,
                  const QFont& controlFont, const QFont& paintFont, int plotWidth,
                  const GraphPointList& points, QWidget* parent);

    // Fills the operator lists for the connected series.
    void ApplySeries(const SeriesCaps& caps);
    void ApplyValues(const SingleDisplayUpdate& update);
    // "C_Err" in every item value.
    void ShowCommError();
    // The lists and Set SV controls answer only while a run goes on.
    void SetOperatorEnabled(bool on);

    // The controller's state at the last good poll (mode -1 before the first).
    const SinglePoll& LastPoll() const { return last_; }
    bool HasPoll() const { return hasPoll_; }

    QLabel* DigitalName(int k) const { return digitalName_[k]; }
    QLabel* DigitalValue(int k) const { return digitalValue_[k]; }
    QLabel* DigitalUnit(int k) const { return digitalUnit_[k]; }
    QLabel* GraphName(int k) const { return graphName_[k]; }
    QLabel* GraphValue(int k) const { return graphValue_[k]; }
    QLabel* GraphRange(int k) const { return graphRange_[k]; }
    QComboBox* List(SingleList list) const { return lists_[static_cast<int>(list)]; }
    QLabel* ListLabel(SingleList list) const { return listLabels_[static_cast<int>(list)]; }
    QPushButton* SetSvButton(int k) const { return setSv_[k]; }
    QLabel* SvValue(int k) const { return svValue_[k]; }

  signals:
    void ModeChosen(int entry);
    void ProgramChosen(int entry);
    void SvNumberChosen(int entry);
    void SetSvAsked(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLabel* Static(const QString& text, int x, int y, int w, bool border, Qt::Alignment align,
                   const QColor& fg, const QColor& bg);
    void EnableList(SingleList list, bool on);

    SinglePlan plan_;
    QString title_;
    QFont paintFont_;
    int plotWidth_;
    const GraphPointList& points_;
    SeriesCaps caps_;
    SinglePoll last_;
    bool hasPoll_ = false;
    std::array<QLabel*, 5> digitalName_{}, digitalValue_{}, digitalUnit_{};
    std::array<QLabel*, 5> graphName_{}, graphValue_{}, graphUnit_{}, graphRange_{}, graphUnit2_{};
    std::array<QLabel*, 3> listLabels_{};
    std::array<QComboBox*, 3> lists_{};
    std::array<QPushButton*, 3> setSv_{};
    std::array<ClickLabel*, 3> svValue_{};
};

class SingleMonitor : public QObject {
    Q_OBJECT
  public:
    // `area` is the main window's client area; `window` owns the message boxes and dialogs;
    // `postEnded` posts UM_SINGLE_ENDED to the main window.
    SingleMonitor(AppState& state, QWidget* window, QWidget* area, const QFont& controlFont,
                  const QFont& paintFont, std::function<void()> postEnded);
    // Ends a run that still goes on (program exit): its recording is closed first.
    ~SingleMonitor() override;

    // Run Single Monitoring: the setup dialog. True when it asked for a run.
    bool RunSetupDialog();
    // UM_RUN_SINGLE: builds the display and starts the run. False when it could not start
    // (its message has been shown and everything is rolled back).
    bool Start();
    // Stop Single Monitoring was confirmed.
    void RequestStop();
    // UM_SINGLE_ENDED: the recording is closed and the display stays with its last values.
    void Ended();
    // Removes the display (another activity or run takes the client area).
    void RemoveDisplay();

    SingleDisplay* Display() const { return display_; }
    SingleSession* Session() const { return session_.get(); }
    const GraphPointList* Points() const { return points_.get(); }
    const SingleMoniSetup& Setup() const { return setup_; }
    const QString& RecordPath() const { return recordPath_; }
    // Test hook: the session timing of the next runs.
    void SetTiming(const SingleSession::Timing& timing) { timing_ = timing; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class Sink;
    // True while a run goes on with its display shown.
    bool Live() const;
    void OnMode(int entry);
    void OnProgram(int entry);
    void OnSvNumber(int entry);
    void OnSetSv(int index);
    void FinishSession();
    // Program exit: closes the recording, stops the run and waits for it.
    void Shutdown();

    AppState& state_;
    QWidget* window_;
    QWidget* area_;
    QFont controlFont_;
    QFont paintFont_;
    std::function<void()> postEnded_;
    SingleMoniSetup setup_;
    QString setupFileName_;
    QString recordPath_;
    SingleSession::Timing timing_;
    std::unique_ptr<GraphPointList> points_;
    std::unique_ptr<Sink> sink_;
    std::unique_ptr<SingleSession> session_;
    // What the status bar shows while the run uses the line; empty when no run does.
    std::string lineActivity_;
    void EndLineActivity();
    QPointer<SingleDisplay> display_;
};
