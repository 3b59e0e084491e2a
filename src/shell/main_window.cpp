/*
 * Builds the main window and owns the shared AppState that every dialog, monitor and trend works
 * on. The constructor runs a fixed order: state and router, menu, folders and settings, first port
 * opening, status bar, then the multidrop and single monitors. Menu items are enabled only when
 * both the menu-state table (stateEnabled_) and availability (available_) allow them. Long runs
 * report back by posting custom events that event() turns into menu state changes and wait-box
 * handling. The destructor stops those runs before it closes the port.
 */
#include "shell/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>

#include "base/files.h"
#include "editor/compare_dialog.h"
#include "editor/param_file_dialogs.h"
#include "editor/transfer_runner.h"
#include "editor/updownload_dialog.h"
#include "editor/wizard.h"
#include "link/comm_config_dialog.h"
#include "monitor/monitoring_dialog.h"
#include "monitor/multidrop_panel.h"
#include "link/network_settings.h"
#include "shell/line_scan_dialog.h"
#include "shell/line_status_bar.h"
#include "ui/message_box.h"

namespace {

bool RunComConfigDlg(AppState& state, QWidget* parent) {
    // The network choice is offered only when the line goes through a router.
    ComConfigDlg dialog(state.settings, state.link, state.sink, parent);
    if (state.router)
        dialog.AddNetworkChoice(*state.router);
    return dialog.exec() == QDialog::Accepted;
}

int PrimaryScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Returns 0 when there is no primary screen, and the layout is then chosen for width 0.
    return screen ? screen->geometry().width() : 0;
}

// The menu bar's style, with one change: the items after a separator go to the right end of
// the bar. So About sits at the right end while it stays an item of the bar itself, which the
// keyboard (its mnemonic) and assistive tools reach like every other item.
class RightEndMenuBarStyle : public QProxyStyle {
  public:
    explicit RightEndMenuBarStyle(QStyle* base) : QProxyStyle(base) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        // The menu bar asks for this hint when it meets a separator; any other hint is left to the
        // wrapped style.
        if (hint == SH_DrawMenuBarSeparator)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

}  // namespace

MainWindow::MainWindow(Options options, QWidget* parent) : QMainWindow(parent) {
    setObjectName("Torvik Electronic Co., Ltd.");
    setWindowTitle("Torvik Electronic Co., Ltd.");
    setCentralWidget(new QWidget(this));

    // The program's own line goes through the router, so that "Network" can be chosen.
    std::unique_ptr<sio::SerialLibrary> serial =
        options.serial ? std::move(options.serial)
                       : std::make_unique<sio::LineRouter>(sio::MakeSystemSerialLibrary());
    state_ = std::make_unique<AppState>(std::move(serial));
    // This is null when an injected library is not a LineRouter. Every later use of router checks
    // for that.
    state_->router = dynamic_cast<sio::LineRouter*>(state_->serial.get());
    state_->sink.SetParent(this);

    // The menu starts idle.
    BuildMenu();
    available_.fill(true);
    SetMenuState(MenuState::Idle);
    // Configuration becomes available only because a non-empty command is set here.
    SetConfigurationCommand(RunComConfigDlg);

    state_->startupDir = StartupDir();
    // The folders are created under the startup folder before the settings are read from it.
    CreateWorkingFolders(state_->startupDir);
    state_->folders = MakeWorkFolderPaths(state_->startupDir);

    LoadCommSettings(state_->settings, state_->startupDir);
    if (state_->router)
        state_->router->SetNetwork(LoadNetworkSettings(state_->startupDir));

    // An injected screen width overrides the primary screen's width.
    state_->layout =
        LayoutForScreenWidth(options.screenWidth ? *options.screenWidth : PrimaryScreenWidth());

    // A failed first opening is reported, and the program still starts with the port closed.
    if (!state_->link.OpenCommPort()) {
        ui::ShowMessage(this, MsgIcon::Error, "Communication Error!",
                        "On Line Failure !\nCheck Your Communication Condition !");
    }

    // Below the client area, so that the displays painted there keep their places.
    setStatusBar(new LineStatusBar(*state_, this));

    // The flags are cleared before the monitors are created, because they read and set these
    // flags.
    state_->flags.MultidropActive = 0;
    state_->flags.TrendActive = 0;
    state_->flags.SingleShown = 0;

    // The callbacks only post events; the menu and the wait box change later in event(), on the
    // window's thread.
    multidrop_ = std::make_unique<MultidropScreen>(
        *state_, [this] { PostThreadMessage(this, UM_MULTIDROP_STARTED); },
        [this] { PostThreadMessage(this, UM_MULTIDROP_ENDED); });
    // Connected only here, after multidrop_ exists, because OnRunMultidrop dereferences it. Run
    // Single is connected after single_ exists in the same way.
    connect(Action(MenuItem::RunMultidrop), &QAction::triggered, this, &MainWindow::OnRunMultidrop);

    displayFont_ = QFont(QString::fromUtf8("굴림"));
    // Pixel sizes keep the display text at a fixed height in pixels, whatever the screen
    // resolution.
    displayFont_.setPixelSize(13);
    displayFont_.setWeight(QFont::Medium);
    paintFont_ = QFont("FixedSys");
    paintFont_.setPixelSize(12);
    paintFont_.setWeight(QFont::Medium);

    single_ =
        std::make_unique<SingleMonitor>(*state_, this, centralWidget(), displayFont_, paintFont_,
                                        [this] { PostThreadMessage(this, UM_SINGLE_ENDED); });
    connect(Action(MenuItem::RunSingle), &QAction::triggered, this, &MainWindow::OnRunSingle);
}

MainWindow::~MainWindow() {
    // Every run still going on ends before the port closes: the trend first (it may wait
    // for the line behind a multidrop cycle), then single monitoring (which closes its
    // recording) and multidrop polling.
    ShutDownTrend();
    single_.reset();
    multidrop_.reset();
    // Removes any wait box before the window goes, in case a stop was still pending.
    DestroyWaitDialog();
    // Closes the port only if it is open.
    if (state_->link.PortOpen())
        state_->link.CloseCommPort();
}

QAction* MainWindow::AddItem(QMenu* menu, MenuItem item, const QString& text, int id) {
    QAction* action = menu->addAction(text);
    action->setObjectName(text);
    action->setData(id);
    // Storing the action under its MenuItem index lets Action() and RefreshActions reach it. Exit,
    // Compare and Scan Line are not stored, so the menu states never change them.
    actions_[static_cast<std::size_t>(item)] = action;
    return action;
}

void MainWindow::BuildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("RA21D");

    QMenu* parameter = bar->addMenu("&Parameter");
    connect(AddItem(parameter, MenuItem::New, "New", 40003), &QAction::triggered, this,
            &MainWindow::OnNew);
    connect(AddItem(parameter, MenuItem::Open, "Open", 40004), &QAction::triggered, this,
            &MainWindow::OnOpen);
    connect(AddItem(parameter, MenuItem::UpLoad, "UpLoad", 40007), &QAction::triggered, this,
            &MainWindow::OnUpLoad);
    compareAction_ = parameter->addAction("Compare with Controller...");
    compareAction_->setObjectName("Compare with Controller");
    connect(compareAction_, &QAction::triggered, this, &MainWindow::OnCompareWithController);
    parameter->addSeparator();
    exitAction_ = parameter->addAction("Exit");
    exitAction_->setObjectName("Exit");
    exitAction_->setData(40006);
    connect(exitAction_, &QAction::triggered, this, &QWidget::close);

    QMenu* monitoring = bar->addMenu("&Monitoring");
    QMenu* single = monitoring->addMenu("Single Monitoring");
    AddItem(single, MenuItem::RunSingle, "Run Single Monitoring", 40017);
    connect(AddItem(single, MenuItem::StopSingle, "Stop Single Monitoring", 40018),
            &QAction::triggered, this, &MainWindow::OnStopSingle);
    QMenu* multidrop = monitoring->addMenu("Multidrop Monitoring");
    AddItem(multidrop, MenuItem::RunMultidrop, "Run Multidrop Monitoring", 40015);
    connect(AddItem(multidrop, MenuItem::StopMultidrop, "Stop Multidrop Monitoring", 40016),
            &QAction::triggered, this, &MainWindow::OnStopMultidrop);

    QMenu* trend = bar->addMenu("&Trend");
    connect(AddItem(trend, MenuItem::RunTrend, "Run Trend", 40013), &QAction::triggered, this,
            &MainWindow::OnRunTrend);
    connect(AddItem(trend, MenuItem::StopTrend, "Stop Trend", 40014), &QAction::triggered, this,
            &MainWindow::OnStopTrend);

    QMenu* communication = bar->addMenu("&Communication");
    connect(AddItem(communication, MenuItem::Configuration, "Configuration", 40010),
            &QAction::triggered, this, &MainWindow::OnConfiguration);
    scanLineAction_ = communication->addAction("Scan Line...");
    scanLineAction_->setObjectName("Scan Line");
    connect(scanLineAction_, &QAction::triggered, this, &MainWindow::OnScanLine);
    // Both use the line as a transfer does: offered only while it is free.
    for (QMenu* menu : {parameter, communication}) {
        // Runs each time either menu opens, so the check uses the line's state at that moment.
        // Either menu updates both actions.
        connect(menu, &QMenu::aboutToShow, this, [this] {
            const bool free = !state_->PortBusyForTransfer();
            compareAction_->setEnabled(free);
            scanLineAction_->setEnabled(free);
        });
    }

    // About sits at the right end of the menu bar: after a separator, which this bar's style
    // turns into the gap up to the right end.
    auto* style = new RightEndMenuBarStyle(QStyleFactory::create(bar->style()->name()));
    style->setParent(bar);
    bar->setStyle(style);
    bar->addSeparator();
    QAction* about = bar->addAction("&About");
    about->setObjectName("About");
    about->setData(40002);
    // Stored with the other items so that the menu table also governs About.
    actions_[static_cast<std::size_t>(MenuItem::About)] = about;
    connect(about, &QAction::triggered, this, &MainWindow::OnAbout);
}

void MainWindow::SetMenuState(MenuState menuState) {
    // MenuStateChanges may turn an ended state into Idle. ApplyMenuChanges updates only the Enable
    // and Gray entries and leaves Keep items as they were. For example, MultidropEnded while the
    // trend is active enables Run Multidrop, grays Stop Multidrop, and leaves UpLoad grayed from
    // the trend.
    ApplyMenuChanges(MenuStateChanges(menuState, state_->flags.TrendActive != 0,
                                      state_->flags.MultidropActive != 0),
                     stateEnabled_);
    RefreshActions();
}

void MainWindow::RefreshActions() {
    for (std::size_t i = 0; i < kMenuItemCount; ++i) {
        // An item is enabled only when both its state and its availability allow it.
        actions_[i]->setEnabled(stateEnabled_[i] && available_[i]);
    }
}

void MainWindow::SetConfigurationCommand(ConfigurationCommand command) {
    configuration_ = std::move(command);
    // An empty command makes Configuration stay gray in every menu state.
    available_[static_cast<std::size_t>(MenuItem::Configuration)] =
        static_cast<bool>(configuration_);
    RefreshActions();
}

void MainWindow::ShowWaitDialog(const QString& reason) {
    // Removing the old box first ensures at most one wait box exists.
    DestroyWaitDialog();
    waitDialog_ = new WaitMomentDlg(reason, this);
    waitDialog_->show();
}

void MainWindow::DestroyWaitDialog() {
    // QPointer becomes null if the box was already destroyed elsewhere, so this never deletes a
    // box twice.
    if (waitDialog_)
        delete waitDialog_.data();
    waitDialog_ = nullptr;
}

void MainWindow::RunWizard(int entryStep) {
    // The wizard's dialogs are modal, so the menu cannot start a second one; the flag also
    // covers commands that arrive by other routes.
    if (wizardRunning_)
        return;
    wizardRunning_ = true;
    SettingWizard wizard(*state_, this);
    wizard.Run(entryStep);
    wizardRunning_ = false;
}

void MainWindow::OnNew() {
    RunWizard(kStepSeries);
}

void MainWindow::OnOpen() {
    if (wizardRunning_)
        return;
    // The wizard starts only when a file was actually opened.
    if (OpenParameterFile(*state_, this, 0))
        RunWizard(kStepSelectFunction);
}

void MainWindow::OnUpLoad() {
    if (wizardRunning_ || state_->PortBusyForTransfer())
        return;
    UpDownLoadDlg dialog(this, /*downloadAllowed=*/false, /*gmSeries=*/false);
    dialog.exec();
    // Closing the dialog any other way than choosing upload does nothing.
    if (dialog.TransferMode() != kTransferUpload)
        return;
    // The upload reads its target address from the shared state, so it is stored before the upload
    // runs.
    state_->TargetAddress = dialog.TargetAddress();
    // The wizard opens on the loaded set only when the upload returns 1.
    if (RunUploadWithProgress(*state_, this) == 1)
        RunWizard(kStepSelectFunction);
}

void MainWindow::OnCompareWithController() {
    if (wizardRunning_)
        return;
    RunCompareWithController(*state_, this);
}

void MainWindow::OnScanLine() {
    if (wizardRunning_)
        return;
    if (state_->PortBusyForTransfer()) {
        ui::ShowMessage(this, MsgIcon::Exclamation, "Scan Line",
                        "The line is in use.\nStop the monitoring, trend or transfer first.");
        return;
    }
    LineScanDlg dialog(*state_, this);
    dialog.exec();
    // 0 means no controller was chosen, as when the dialog was cancelled.
    if (dialog.ChosenAddress() == 0)
        return;
    state_->TargetAddress = dialog.ChosenAddress();
    if (RunUploadWithProgress(*state_, this) == 1)
        RunWizard(kStepSelectFunction);
}

void MainWindow::OnConfiguration() {
    // The result (whether the port was reopened) is not used here.
    if (configuration_)
        configuration_(*state_, this);
}

void MainWindow::OnStopTrend() {
    if (!ui::AskYesNo(this, "Stop Trending ?", "Are You Sure to Stop Trending ?"))
        return;
    state_->flags.TrendRun = 0;
    if (trend_)
        trend_->RequestStop();
    // Stop Trend is grayed at once, so it cannot be asked for twice. The wait box stays until
    // UM_TREND_ENDED removes it.
    stateEnabled_[static_cast<std::size_t>(MenuItem::StopTrend)] = false;
    RefreshActions();
    ShowWaitDialog("Trending will be Stopped !");
}

void MainWindow::OnStopMultidrop() {
    if (!ui::AskYesNo(this, "Stop Multidrop Monitoring ?",
                      "Are You Sure to Stop Multidrop Monitoring ?")) {
        return;
    }
    // The item is grayed and the wait box is shown before the flag is cleared and the panels are
    // removed. UM_MULTIDROP_ENDED later takes the box away and restores the menu.
    stateEnabled_[static_cast<std::size_t>(MenuItem::StopMultidrop)] = false;
    RefreshActions();
    ShowWaitDialog(QString::fromUtf8("멀티드롭 모니터링을 중지하고 있습니다 !"));
    state_->flags.MultidropRun = 0;
    multidrop_->RemovePanels();
}

void MainWindow::OnStopSingle() {
    if (!ui::AskYesNo(this, "Stop Single Monitoring ?",
                      "Are You Sure to Stop Single Monitoring ?")) {
        return;
    }
    // The flag is cleared and a stop is requested; UM_SINGLE_ENDED later removes the wait box and
    // restores the Idle menu.
    state_->flags.SingleRun = 0;
    single_->RequestStop();
    stateEnabled_[static_cast<std::size_t>(MenuItem::StopSingle)] = false;
    RefreshActions();
    ShowWaitDialog("Single Monitoring will be Stopped !");
}

void MainWindow::OnRunSingle() {
    RemoveSingleDisplay();
    // The start is posted rather than run here, so it happens from the event loop after the setup
    // dialog has closed.
    if (single_->RunSetupDialog())
        PostThreadMessage(this, UM_RUN_SINGLE);
}

void MainWindow::RemoveSingleDisplay() {
    if (state_->flags.SingleShown)
        single_->RemoveDisplay();
}

void MainWindow::OnAbout() {
    AboutDlg dialog(this);
    dialog.exec();
}

void MainWindow::OnRunMultidrop() {
    RemoveSingleDisplay();
    MonitoringDlg dialog(
        multidrop_->Table(), state_->folders.monitor,
        [this] { PostThreadMessage(this, UM_RUN_MULTIDROP); }, this);
    dialog.exec();
}

void MainWindow::StartMultidrop() {
    // An empty table starts nothing, and the menu stays as it is.
    if (multidrop_->Table().count <= 0)
        return;
    if (state_->flags.TrendActive || state_->flags.TrendStarting) {
        if (!ui::AskYesNo(this, "Detect Run Trending !",
                          "Assigned Sampling Time will be Ignored !\n\nAre You Sure to Run "
                          "Trending ?")) {
            return;
        }
    }
    // MultidropStarting is set and Run Multidrop grayed before the port is touched, so the run
    // cannot be started twice while the port opens.
    state_->flags.MultidropStarting = 1;
    stateEnabled_[static_cast<std::size_t>(MenuItem::RunMultidrop)] = false;
    RefreshActions();
    // The port is opened only if it is closed; only a return value of 1 counts as success.
    if (!state_->link.PortOpen() && state_->link.OpenCommPort() != 1) {
        ui::ShowMessage(this, MsgIcon::Error, "Communication Error!",
                        "On-Line Failure !\nCould Not Run Monitoring !\n\nPlease Check Your "
                        "Communication Port !");
        state_->flags.MultidropStarting = 0;
        // MultidropEnded restores the idle menu unless a trend is still active.
        SetMenuState(MenuState::MultidropEnded);
        return;
    }
    // The wait box stays until UM_MULTIDROP_STARTED or UM_MULTIDROP_ENDED destroys it.
    ShowWaitDialog(QString::fromUtf8("모니터링을 준비하고 있습니다 !"));
    RemoveSingleDisplay();
    multidrop_->Start(centralWidget());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Exit also goes through close(), so it asks the same question.
    if (ui::AskYesNo(this, "Exit Program ?", "Are You Sure to Exit This Program ?")) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool MainWindow::event(QEvent* event) {
    // The custom event numbers are compared as plain ints; any other event goes to QMainWindow.
    switch (static_cast<int>(event->type())) {
        case UM_MULTIDROP_STARTED:
            DestroyWaitDialog();
            state_->flags.MultidropStarting = 0;
            SetMenuState(MenuState::MultidropRunning);
            return true;
        case UM_RUN_MULTIDROP:
            StartMultidrop();
            return true;
        case UM_MULTIDROP_ENDED:
            DestroyWaitDialog();
            SetMenuState(MenuState::MultidropEnded);
            return true;
        case UM_RUN_TREND:
            RunTrendMessage();
            return true;
        case UM_OPEN_TREND_WINDOW:
            OpenTrendWindow();
            return true;
        case UM_TREND_ENDED:
            TrendEndedMessage();
            DestroyWaitDialog();
            SetMenuState(MenuState::TrendEnded);
            return true;
        case UM_SINGLE_ENDED:
            DestroyWaitDialog();
            SetMenuState(MenuState::Idle);
            single_->Ended();
            return true;
        case UM_RUN_SINGLE:
            // The menu switches to SingleRunning before the start and falls back to Idle if Start
            // fails.
            SetMenuState(MenuState::SingleRunning);
            if (!single_->Start())
                SetMenuState(MenuState::Idle);
            return true;
        default:
            return QMainWindow::event(event);
    }
}
