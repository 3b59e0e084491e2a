// The trend window ("Trend"): a pop-up owned by the main window that draws the running or
// finished trend (up to ten coloured lines on a 0-100 % scale between each channel's FR-L
// and FR-H, one pixel column per sample, date and time marks every 100 samples), scrolls it
// horizontally, and opens "TrendInfo" from its menu "TK21CTREND". Closing it asks first and
// stops a running trend; its destruction closes the trend's recording.
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>

#include "app/startup.h"
#include "trend/trend_session.h"

class QScrollBar;

// Screen geometry of the trend window, chosen once from the screen width.
struct TrendGeometry {
    int right;        // R: plot right edge x
    int bottom;       // B: the 0 % line
    int step;         // grid step (plot height / 10)
    int clientWidth;  // W: scroll range
    static TrendGeometry FromLayout(const LayoutValues& layout);
};

// The scroll requests of the horizontal bar.
enum class TrendScroll {
    LineLeft,
    LineRight,
    PageLeft,
    PageRight,
    ThumbTrack,
    ThumbPosition,
    LeftEdge,
    RightEdge
};
// The scroll position after a request, clamped to 0 .. W - 1 (`thumb` for the thumb requests).
int TrendScrollPosition(TrendScroll request, int pos, int thumb, int clientWidth);

class TrendPlot : public QWidget {
    Q_OBJECT
  public:
    TrendPlot(const TrendSession& session, const TrendGeometry& geometry, QWidget* parent);
    void SetScrollPos(int pos);
    int ScrollPos() const { return scrollPos_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const TrendSession& session_;
    TrendGeometry g_;
    int scrollPos_ = 0;
    QFont font_;
};

class TrendWindow : public QMainWindow {
    Q_OBJECT
  public:
    // `multidropActive` tells the information dialog whether the sampling time is in force.
    TrendWindow(TrendSession& session, const LayoutValues& layout,
                const std::atomic<int>& multidropActive, QWidget* mainWindow);
    // Closes the trend's recording.
    ~TrendWindow() override;

    TrendPlot* Plot() const { return plot_; }
    QScrollBar* ScrollBar() const { return bar_; }
    void Scroll(TrendScroll request, int thumb = 0);
    // Opens "TrendInfo" (menu Information).
    void ShowInformation();

  signals:
    // The user closed the window while the trend still ran: the stop has been asked for.
    void StopRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    TrendSession& session_;
    const std::atomic<int>& multidropActive_;
    TrendGeometry g_;
    TrendPlot* plot_ = nullptr;
    QScrollBar* bar_ = nullptr;
};

// "TrendInfo" ("Trend Information"): the setup of the trend shown in the window. Only OK
// closes it.
class TrendInfoDlg : public QDialog {
    Q_OBJECT
  public:
    TrendInfoDlg(const TrendSession& session, bool multidropActive, QWidget* parent);

  public slots:
    void reject() override;
};

// The session's sink on the Qt side: every call is queued to the GUI thread.
class TrendWindowSink : public TrendSink {
  public:
    // `mainWindow` owns the messages; `ended` runs on the GUI thread when the thread ends.
    TrendWindowSink(QWidget* mainWindow, std::function<void()> ended);
    void SetWindow(TrendWindow* window) { window_ = window; }

    void Beep() override;
    void Repaint(bool erase) override;
    void Message(MsgIcon icon, const std::string& title, const std::string& text) override;
    void Ended() override;

  private:
    QPointer<QWidget> mainWindow_;
    QPointer<TrendWindow> window_;
    std::function<void()> ended_;
};
