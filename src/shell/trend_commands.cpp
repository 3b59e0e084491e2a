// The main window's part in trending: Run Trend, the start (UM_RUN_TREND and
// UM_OPEN_TREND_WINDOW), the end report (UM_TREND_ENDED) and the trend at program exit.
#include <QCoreApplication>

#include "shell/main_window.h"
#include "trend/trend_set_dialog.h"
#include "ui/message_box.h"

namespace {

// The status bar's name of a running trend.
constexpr const char* kTrendActivity = "Trend";

// The screen width class the layout values were chosen for.
int ScreenWidthOf(const LayoutValues& layout) {
    if (layout.trendClientWidth == 580)
        return 640;
    if (layout.trendClientWidth == 760)
        return 800;
    return 1024;
}

}  // namespace

TrendSession* MainWindow::NewTrendSession() {
    if (!trendSink_) {
        trendSink_ = std::make_unique<TrendWindowSink>(
            this, [this] { PostThreadMessage(this, UM_TREND_ENDED); });
    }
    ActivityFlags& f = state_->flags;
    pendingTrend_ = std::make_unique<TrendSession>(
        state_->link, state_->PortLock,
        TrendFlags{f.TrendActive, f.TrendRun, f.MultidropActive, f.GraphFileOpen}, *trendSink_);
    return pendingTrend_.get();
}

void MainWindow::OnRunTrend() {
    if (state_->flags.TrendStarting || state_->flags.TrendActive)
        return;
    TrendSetDlg dialog(trendSettings_, state_->folders.trend, state_->folders.tgraph, this);
    dialog.exec();
    if (dialog.result() != QDialog::Accepted || !dialog.RunRequested())
        return;
    trendRecordPath_ = dialog.RecordPath();
    PostThreadMessage(this, UM_RUN_TREND);
}

void MainWindow::RunTrendMessage() {
    ActivityFlags& f = state_->flags;
    if (f.TrendStarting || f.TrendActive)
        return;
    if (f.MultidropActive || f.MultidropStarting) {
        if (!ui::AskYesNo(this, "Detect Run Monitoring !",
                          "Assigned Sampling Time will be Ignored !\n\nAre You Sure to Run "
                          "Trending ?")) {
            return;
        }
    }
    f.TrendStarting = 1;
    stateEnabled_[static_cast<std::size_t>(MenuItem::RunTrend)] = false;
    RefreshActions();
    ShowWaitDialog(QString::fromUtf8("트랜드 실행을 준비하고 있습니다 !"));
    TrendSession* session = NewTrendSession();
    if (session->Prepare(trendSettings_, trendRecordPath_)) {
        SendThreadMessage(this, UM_OPEN_TREND_WINDOW);
        return;
    }
    pendingTrend_.reset();
    DestroyWaitDialog();
    f.TrendStarting = 0;
    SetMenuState(MenuState::TrendEnded);
}

void MainWindow::OpenTrendWindow() {
    if (!pendingTrend_)
        return;
    // The trend window takes the place of a single monitoring display left from a run.
    RemoveSingleDisplay();
    // A new trend replaces the window and the points of the previous one.
    if (trendWindow_)
        delete trendWindow_.data();
    trend_ = std::move(pendingTrend_);
    auto* window = new TrendWindow(*trend_, state_->layout, state_->flags.MultidropActive, this);
    trendWindow_ = window;
    trendSink_->SetWindow(window);
    connect(window, &TrendWindow::StopRequested, this,
            [this] { ShowWaitDialog(QString::fromUtf8("트랜드를 중지하고 있습니다 !")); });
    window->show();

    ActivityFlags& f = state_->flags;
    if (!trend_->Start(ScreenWidthOf(state_->layout))) {
        // The session has closed its recording; nothing runs.
        ui::ShowMessage(window, MsgIcon::Error, "XXXXXXXXXX", "XXXXX");
        delete window;
        DestroyWaitDialog();
        f.TrendStarting = 0;
        SetMenuState(MenuState::TrendEnded);
        return;
    }
    DestroyWaitDialog();
    SetMenuState(MenuState::TrendRunning);
    f.TrendStarting = 0;
    state_->activity.Begin(kTrendActivity);
    trendActivityShown_ = true;
}

void MainWindow::EndTrendActivity() {
    if (!trendActivityShown_)
        return;
    state_->activity.End(kTrendActivity);
    trendActivityShown_ = false;
}

void MainWindow::TrendEndedMessage() {
    // The thread reports as its last act, so it is about to finish; a session that still
    // samples is not the one that reported.
    if (!trend_ || state_->flags.TrendActive)
        return;
    trend_->Join();
    trend_->CloseRecording();
    EndTrendActivity();
}

void MainWindow::ShutDownTrend() {
    pendingTrend_.reset();
    if (trend_)
        trend_->Shutdown();
    EndTrendActivity();
    if (trendWindow_)
        delete trendWindow_.data();
    trend_.reset();
}
