/*
 * Drives a MainWindow built over an in-memory serial library, with its startup folder set to a
 * fresh scratch folder. The tests cover the first start, reading stored settings, the idle menu,
 * the exit question, thread messages that move flags and menus, the stop commands and the About
 * dialog. MessageRecorder records every message box and hands out queued answers in order, so each
 * question the window asks is answered by the test. ModalScript acts on a dialog by its object
 * name while the dialog runs modally, and the tests close each dialog from inside its own event
 * loop.
 */
#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QMenuBar>
#include <QTest>
#include <filesystem>

#include "base/files.h"
#include "editor/modal_script.h"
#include "sio/memory_serial.h"
#include "support/message_recorder.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class MainWindowTest : public testing::Test {
  protected:
    // Points startup at the scratch folder, so the data folders and VE485.dat the window creates
    // or reads belong to this test alone.
    void SetUp() override { SetStartupDir(folder.Path().string()); }

    // A window over an in-memory serial line; `portOk` false makes opening the port fail.
    std::unique_ptr<MainWindow> MakeWindow(bool portOk = true) {
        auto serial = std::make_unique<sio::MemorySerialLibrary>();
        // With kCannotOpen, opening the port fails, so the window's first start goes down its
        // failure path.
        if (!portOk)
            serial->openResult = sio::kCannotOpen;
        MainWindow::Options options;
        options.serial = std::move(serial);
        options.screenWidth = 800;
        return std::make_unique<MainWindow>(std::move(options));
    }

    // Reads the enabled state of the QAction behind a menu item, which is what the user sees as
    // gray or not.
    bool Enabled(const MainWindow& w, MenuItem item) { return w.Action(item)->isEnabled(); }

    ScratchDir folder;
    MessageRecorder recorder;
};

TEST_F(MainWindowTest, FirstStartInAnEmptyFolderCreatesFoldersAndSettingsAndReportsNoPortOnce) {
    // Opening the port fails here, so this start must show the communication failure box exactly
    // once.
    auto window = MakeWindow(/*portOk=*/false);
    window->showMaximized();
    QCoreApplication::processEvents();

    // Each of these folders must exist after the first start, including the per-model folders
    // below each series folder.
    for (const char* sub :
         {"Monitor", "Trend", "TGraph", "SGraph", "DRSeries", "GMSeries", "VSSeries",
          "DRSeries/RE9", "DRSeries/RO7", "DRSeries/DR4", "DRSeries/DR23", "GMSeries/RI9",
          "GMSeries/GM7", "GMSeries/GM4", "GMSeries/GM23", "VSSeries/ZI100", "VSSeries/DE100"}) {
        EXPECT_TRUE(fs::is_directory(fs::path(folder.Path().string()) / sub)) << sub;
    }
    // A missing settings file is written with the default settings: 28 bytes that decode to a
    // value-initialized CommSettings.
    const auto bytes = ReadFileBytes(JoinPath(folder.Path().string(), "VE485.dat"));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 28u);
    EXPECT_EQ(DecodeCommSettings(*bytes), CommSettings{});

    // Only the failure box is counted; other boxes may be recorded and are ignored.
    int failures = 0;
    for (const auto& box : recorder.Boxes()) {
        if (box.text == "On Line Failure !\nCheck Your Communication Condition !") {
            ++failures;
            EXPECT_EQ(box.title, "Communication Error!");
            EXPECT_EQ(box.icon, MsgIcon::Error);
        }
    }
    // Showing the window maximized and processing its events must not raise the failure box a
    // second time.
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(window->State().link.PortOpen());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window->windowTitle(), "Torvik Electronic Co., Ltd.");
    // The screen width of 800 given in MakeWindow selects the 800 class of LayoutForScreenWidth,
    // whose plot height is 250.
    EXPECT_EQ(window->State().layout.plotHeight, 250);
}

TEST_F(MainWindowTest, ExistingSettingsAreReadAndLeftAsTheyAre) {
    // Port 2, baud code 4 and a TxDelay of 30 differ from the defaults, so a window that fell back
    // to the defaults would fail the equality below.
    CommSettings stored;
    stored.Port = 2;
    stored.BaudCode = 4;
    stored.TxDelay = 30;
    const Bytes image = EncodeCommSettings(stored);
    ASSERT_TRUE(WriteFileAtomically(JoinPath(folder.Path().string(), "VE485.dat"), image));
    auto window = MakeWindow();
    EXPECT_EQ(window->State().settings, stored);
    // The file's bytes are compared after startup to show the window reads the stored settings
    // without rewriting them.
    EXPECT_EQ(ReadFileBytes(JoinPath(folder.Path().string(), "VE485.dat")), image);
    EXPECT_TRUE(window->State().link.PortOpen());
    // The port opens on this path, so no failure box may appear.
    EXPECT_TRUE(recorder.Boxes().empty());
}

// These expectations match the Idle row of MenuStateChanges: every Run item enabled and every Stop
// item gray.
TEST_F(MainWindowTest, IdleMenuGraysWhatThisBuildCannotStartYet) {
    auto window = MakeWindow();
    EXPECT_TRUE(Enabled(*window, MenuItem::New));
    EXPECT_TRUE(Enabled(*window, MenuItem::Open));
    EXPECT_TRUE(Enabled(*window, MenuItem::UpLoad));
    EXPECT_TRUE(Enabled(*window, MenuItem::Configuration));
    EXPECT_TRUE(Enabled(*window, MenuItem::About));
    EXPECT_TRUE(Enabled(*window, MenuItem::RunSingle));
    EXPECT_TRUE(Enabled(*window, MenuItem::RunMultidrop));
    EXPECT_TRUE(Enabled(*window, MenuItem::RunTrend));
    EXPECT_FALSE(Enabled(*window, MenuItem::StopSingle));
    EXPECT_FALSE(Enabled(*window, MenuItem::StopMultidrop));
    EXPECT_FALSE(Enabled(*window, MenuItem::StopTrend));
    EXPECT_TRUE(window->ExitAction()->isEnabled());
}

TEST_F(MainWindowTest, ExitAndCloseBoxAskTheSameQuestion) {
    auto window = MakeWindow();
    window->show();
    // Answers are consumed in queue order, one for each question; No keeps the window open from
    // both the Exit item and the close box.
    recorder.QueueAnswer(ui::Answer::No);
    window->ExitAction()->trigger();
    EXPECT_TRUE(window->isVisible());
    recorder.QueueAnswer(ui::Answer::No);
    window->close();
    EXPECT_TRUE(window->isVisible());
    recorder.QueueAnswer(ui::Answer::Yes);
    window->close();
    EXPECT_FALSE(window->isVisible());
    // Three questions were asked, one for each attempt, and all three use the same title, text and
    // Yes/No buttons.
    ASSERT_EQ(recorder.Boxes().size(), 3u);
    for (const auto& box : recorder.Boxes()) {
        EXPECT_EQ(box.title, "Exit Program ?");
        EXPECT_EQ(box.text, "Are You Sure to Exit This Program ?");
        EXPECT_EQ(box.buttons, ui::MessageRequest::YesNo);
    }
}

// PostThreadMessage queues an event, so processEvents must run before its effects show;
// SendThreadMessage below is handled before it returns.
TEST_F(MainWindowTest, ThreadMessagesArriveAsEventsWithTheirNumbers) {
    auto window = MakeWindow();
    AppState& state = window->State();
    window->ShowWaitDialog("waiting");
    state.flags.MultidropStarting = 1;
    state.flags.MultidropActive = 1;
    // The started message clears MultidropStarting, closes the wait dialog opened above and
    // switches the menu to its multidrop-running column.
    PostThreadMessage(window.get(), UM_MULTIDROP_STARTED);
    QCoreApplication::processEvents();
    EXPECT_EQ(state.flags.MultidropStarting, 0);
    EXPECT_EQ(window->WaitDialog(), nullptr);
    EXPECT_TRUE(Enabled(*window, MenuItem::StopMultidrop));
    EXPECT_FALSE(Enabled(*window, MenuItem::UpLoad));

    // Multidrop ends while trending runs: Stop Trend stays as it was, Run Multidrop is
    // possible again and Stop Multidrop grays.
    state.flags.MultidropActive = 0;
    state.flags.TrendActive = 1;
    window->SetMenuState(MenuState::TrendRunning);
    PostThreadMessage(window.get(), UM_MULTIDROP_ENDED);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Enabled(*window, MenuItem::StopTrend));
    EXPECT_FALSE(Enabled(*window, MenuItem::StopMultidrop));
    EXPECT_FALSE(Enabled(*window, MenuItem::UpLoad));

    // The trend ends with no multidrop polling: the idle menu returns in full.
    state.flags.TrendActive = 0;
    // No processEvents call follows, so the sent message is checked as soon as SendThreadMessage
    // returns.
    SendThreadMessage(window.get(), UM_TREND_ENDED);
    EXPECT_TRUE(Enabled(*window, MenuItem::UpLoad));
    EXPECT_FALSE(Enabled(*window, MenuItem::StopTrend));
    // The message numbers map to fixed Qt event types: UM_SINGLE_ENDED gives 11118 and
    // UM_RUN_TREND gives 11110.
    EXPECT_EQ(static_cast<int>(EventTypeOf(UM_SINGLE_ENDED)), 11118);
    EXPECT_EQ(static_cast<int>(EventTypeOf(UM_RUN_TREND)), 11110);
}

TEST_F(MainWindowTest, StopCommandsAskFirstAndOnYesClearTheRunFlagAndShowTheWaitBox) {
    struct Case {
        MenuState running;
        MenuItem stop;
        // A pointer to the ActivityFlags member lets one loop set and check a different atomic run
        // flag for each stop command.
        std::atomic<int> ActivityFlags::*runFlag;
        const char* title;
        const char* text;
        QString waitText;
    };
    const Case cases[] = {
        {MenuState::TrendRunning, MenuItem::StopTrend, &ActivityFlags::TrendRun, "Stop Trending ?",
         "Are You Sure to Stop Trending ?", "Trending will be Stopped !"},
        {MenuState::MultidropRunning, MenuItem::StopMultidrop, &ActivityFlags::MultidropRun,
         "Stop Multidrop Monitoring ?", "Are You Sure to Stop Multidrop Monitoring ?",
         QString::fromUtf8("멀티드롭 모니터링을 중지하고 있습니다 !")},
        {MenuState::SingleRunning, MenuItem::StopSingle, &ActivityFlags::SingleRun,
         "Stop Single Monitoring ?", "Are You Sure to Stop Single Monitoring ?",
         "Single Monitoring will be Stopped !"},
    };
    for (const Case& c : cases) {
        // Each case builds its own window, so flags, menu states and wait dialogs from earlier
        // cases cannot carry over.
        auto window = MakeWindow();
        AppState& state = window->State();
        (state.flags.*c.runFlag) = 1;
        window->SetMenuState(c.running);
        ASSERT_TRUE(Enabled(*window, c.stop));
        // The recorder is cleared so that only this case's two questions are counted below.
        recorder.Clear();

        // Answering No must leave the run flag set, keep the Stop item enabled and open no wait
        // dialog.
        recorder.QueueAnswer(ui::Answer::No);
        window->Action(c.stop)->trigger();
        EXPECT_EQ((state.flags.*c.runFlag), 1) << c.title;
        EXPECT_TRUE(Enabled(*window, c.stop));
        EXPECT_EQ(window->WaitDialog(), nullptr);

        // Answering Yes clears the run flag, grays the Stop item and opens the wait dialog with
        // the case's text.
        recorder.QueueAnswer(ui::Answer::Yes);
        window->Action(c.stop)->trigger();
        EXPECT_EQ((state.flags.*c.runFlag), 0) << c.title;
        EXPECT_FALSE(Enabled(*window, c.stop));
        ASSERT_NE(window->WaitDialog(), nullptr);
        EXPECT_EQ(window->WaitDialog()->Reason(), c.waitText);
        EXPECT_EQ(window->WaitDialog()->windowTitle(), "Wait ...");

        // Both triggers asked the question, so two boxes were recorded; the first one is checked
        // for the wording.
        ASSERT_EQ(recorder.Boxes().size(), 2u);
        EXPECT_EQ(recorder.Boxes()[0].title, c.title);
        EXPECT_EQ(recorder.Boxes()[0].text, c.text);
        EXPECT_EQ(recorder.Boxes()[0].buttons, ui::MessageRequest::YesNo);
    }
}

TEST_F(MainWindowTest, AboutNamesTheProgramAndItsMaker) {
    auto window = MakeWindow();
    window->resize(1024, 600);
    window->show();
    SaveShot(window.get(), "main_window");
    QString text;
    ModalScript script;
    // The handler runs when the dialog named AboutDlg appears; the zero-delay timer accepts it
    // only after the dialog's own event loop is running, so the trigger below returns.
    script.On("AboutDlg", [&](QWidget* w) {
        SaveShot(w, "setting_tool_about");
        text = w->findChild<QLabel*>("aboutText")->text();
        QTimer::singleShot(0, w, [w] { static_cast<QDialog*>(w)->accept(); });
    });
    window->Action(MenuItem::About)->trigger();
    // Finished reports that the handler for the About dialog ran.
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(text.contains("Parameter Setting Tool"));
    EXPECT_TRUE(text.contains("Torvik Electronic Co., Ltd."));
}

// About stays at the right end of the menu bar, and keyboard users and assistive tools reach
// it like every other item of the bar.
TEST_F(MainWindowTest, AboutAtTheRightEndIsInTheAccessibilityTreeAndHasItsMnemonic) {
    auto window = MakeWindow();
    window->resize(1024, 600);
    window->show();
    // The window must be active, or the Alt+A key click further down would not reach its menu bar.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QMenuBar* bar = window->menuBar();
    QAction* about = window->Action(MenuItem::About);

    // The right end: beyond the other items, ending near the bar's right edge.
    QRect last;
    // Builds the union of the other items' geometries, leaving out separators and items with an
    // invalid geometry.
    for (QAction* a : bar->actions()) {
        if (a != about && !a->isSeparator() && bar->actionGeometry(a).isValid())
            last = last.united(bar->actionGeometry(a));
    }
    // About may sit in the bar as an action or in the top-right corner widget, so either geometry
    // is measured.
    const QRect aboutRect = window->menuBar()->actionGeometry(about).isValid()
                                ? bar->actionGeometry(about)
                                : QRect(bar->cornerWidget(Qt::TopRightCorner)->geometry());
    // At an 1024-pixel width, About must start more than 200 pixels past the other items and end
    // within 60 pixels of the bar's right edge.
    EXPECT_GT(aboutRect.left(), last.right() + 200);
    EXPECT_GT(aboutRect.right(), bar->width() - 60);

    // A menu item of the bar's accessible tree, which a press triggers.
    QAccessibleInterface* barIface = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(barIface, nullptr);
    QAccessibleInterface* item = nullptr;
    // The item is found by its accessible name; it must be a visible MenuItem.
    for (int i = 0; i < barIface->childCount(); ++i) {
        QAccessibleInterface* child = barIface->child(i);
        if (child != nullptr && child->text(QAccessible::Name) == "About")
            item = child;
    }
    ASSERT_NE(item, nullptr) << "About is missing from the menu bar's accessibility tree";
    EXPECT_EQ(item->role(), QAccessible::MenuItem);
    EXPECT_FALSE(item->state().invisible);

    int shown = 0;
    ModalScript script;
    const auto close = [&](QWidget* w) {
        ++shown;
        QTimer::singleShot(0, w, [w] { static_cast<QDialog*>(w)->accept(); });
    };
    // Two handlers are queued because About is opened twice, once by the accessibility press and
    // once by the mnemonic; each opening increases shown.
    script.On("AboutDlg", close).On("AboutDlg", close);
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
    // Alt+A, the mnemonic of "&About".
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_A, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 2);
}

}  // namespace
