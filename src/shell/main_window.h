// The main window of setting-tool: start-up and shut-down, the "RA21D" menu and its states,
// the command routing and the messages of the session threads.
#pragma once

#include <QAction>
#include <QBrush>
#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "app/app_state.h"
#include "monitor/single_display.h"
#include "shell/menu_state.h"
#include "shell/small_dialogs.h"
#include "shell/thread_messages.h"
#include "trend/trend_session.h"
#include "trend/trend_settings.h"
#include "trend/trend_window.h"

class MultidropScreen;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    struct Options {
        // The serial library to use; the platform's own when empty.
        std::unique_ptr<sio::SerialLibrary> serial;
        // The screen width the layout values are chosen from; the primary screen's when empty.
        std::optional<int> screenWidth;
    };

    // Runs the start-up sequence: menu idle, working folders, "VE485.dat", layout values and
    // the first opening of the port (a failure is reported once; the program runs on).
    explicit MainWindow(Options options, QWidget* parent = nullptr);
    // The shut-down sequence: the wait box goes and the port is closed.
    ~MainWindow() override;

    AppState& State() { return *state_; }
    QAction* Action(MenuItem item) const { return actions_[static_cast<std::size_t>(item)]; }
    QAction* ExitAction() const { return exitAction_; }

    // Applies one of the menu states (see menu_state.h) to the menu items.
    void SetMenuState(MenuState state);

    // The modeless "Wait ..." box: showing one destroys any previous one.
    void ShowWaitDialog(const QString& reason);
    void DestroyWaitDialog();
    WaitMomentDlg* WaitDialog() const { return waitDialog_; }

    // Communication > Configuration runs this; it returns true when the port was reopened
    // with new settings. Replaceable so that the dialog can be plugged in.
    using ConfigurationCommand = std::function<bool(AppState&, QWidget*)>;
    void SetConfigurationCommand(ConfigurationCommand command);

    // Fonts and brushes shared by the displays.
    const QFont& DisplayFont() const { return displayFont_; }
    const QFont& PaintFont() const { return paintFont_; }
    struct Brushes {
        QBrush white{QColor(255, 255, 255)};
        QBrush green{QColor(0, 127, 0)};
        QBrush red{QColor(255, 0, 0)};
        QBrush blue{QColor(0, 0, 255)};
        QBrush lightGray{QColor(192, 192, 192)};
    };
    const Brushes& SharedBrushes() const { return brushes_; }

    // The commands of the menu.
    void OnNew();
    void OnOpen();
    void OnUpLoad();
    void OnConfiguration();
    void OnStopTrend();
    void OnStopMultidrop();
    void OnStopSingle();
    void OnAbout();
    // Parameter > Compare with Controller... and Communication > Scan Line...
    void OnCompareWithController();
    void OnScanLine();
    QAction* CompareAction() const { return compareAction_; }
    QAction* ScanLineAction() const { return scanLineAction_; }
    // Run Single Monitoring: removes a single display still shown, then runs the setup dialog,
    // which asks for UM_RUN_SINGLE.
    void OnRunSingle();
    // Removes the single monitoring display (before another activity takes the client area).
    void RemoveSingleDisplay();
    SingleMonitor* Single() const { return single_.get(); }

    // Multidrop monitoring: Run Multidrop Monitoring opens the setup dialog, whose OK posts
    // UM_RUN_MULTIDROP; StartMultidrop answers it with the panels and the polling thread.
    void OnRunMultidrop();
    void StartMultidrop();
    MultidropScreen& Multidrop() { return *multidrop_; }

    // Trending (trend_commands.cpp): Run Trend, and the trend window and session shown.
    void OnRunTrend();
    TrendWindow* TrendWin() const { return trendWindow_; }
    TrendSession* Trend() const { return trend_.get(); }

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void BuildMenu();
    QAction* AddItem(QMenu* menu, MenuItem item, const QString& text, int id);
    void RefreshActions();
    void RunWizard(int entryStep);

    std::unique_ptr<AppState> state_;
    std::array<QAction*, kMenuItemCount> actions_{};
    // The state the menu table gives each item, and whether this build can run the item's
    // command at all (the monitoring and trend dialogs come later).
    std::array<bool, kMenuItemCount> stateEnabled_{};
    std::array<bool, kMenuItemCount> available_{};
    QAction* exitAction_ = nullptr;
    QAction* compareAction_ = nullptr;
    QAction* scanLineAction_ = nullptr;
    QPointer<WaitMomentDlg> waitDialog_;
    ConfigurationCommand configuration_;
    QFont displayFont_;
    QFont paintFont_;
    Brushes brushes_;
    bool wizardRunning_ = false;
    std::unique_ptr<SingleMonitor> single_;
    std::unique_ptr<MultidropScreen> multidrop_;

    // Trending (trend_commands.cpp).
    TrendSession* NewTrendSession();
    void RunTrendMessage();
    void OpenTrendWindow();
    void TrendEndedMessage();
    void ShutDownTrend();
    void EndTrendActivity();
    bool trendActivityShown_ = false;
    TrendSettings trendSettings_ = TrendSettings::Defaults();
    std::string trendRecordPath_;
    std::unique_ptr<TrendWindowSink> trendSink_;  // outlives the sessions that report to it
    std::unique_ptr<TrendSession> trend_;         // the trend shown in the trend window
    std::unique_ptr<TrendSession> pendingTrend_;  // prepared, waiting for its window
    QPointer<TrendWindow> trendWindow_;
};
