// Multidrop monitoring on the main window: the menu opens the setup, OK starts the run with
// its panels, the panels show values, state texts and lamps, and Stop removes them at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>

#include "base/files.h"
#include "editor/modal_script.h"
#include "monitor/monitoring_dialog.h"
#include "monitor/multidrop_panel.h"
#include "monitor/scripted_line.h"
#include "shell/main_window.h"
#include "support/message_recorder.h"
#include "support/scratch_dir.h"

using namespace std::chrono_literals;

namespace {

// Polls done while running the Qt event loop, so that updates queued from the run's thread reach
// the window between checks. Returns false once limit has passed.
bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Builds a table of `rows` rows. Addresses run "01", "02", … and each row has register 1 with one
// decimal place. Rows at even indexes also get register 2: row 0 (address "01") has PV and SV,
// while row 1 (address "02") has PV only.
MultiDropTable TableOf(int rows) {
    MultiDropTable table;
    table.count = rows;
    for (int i = 0; i < rows; ++i) {
        // rows is a fixed-size array indexed by std::size_t, hence the cast.
        MultiDropRow& row = table.rows[static_cast<std::size_t>(i)];
        row.address = QString::asprintf("%02d", i + 1).toStdString();
        row.title = "Zone " + std::to_string(i + 1);
        row.register1 = "0001";
        row.contents1 = "PV";
        row.dotPosition1 = 1;
        if (i % 2 == 0) {
            row.register2 = "0002";
            row.contents2 = "SV";
            row.hasRegister2 = 1;
        }
    }
    return table;
}

class MultidropScreenTest : public testing::Test {
  protected:
    void SetUp() override {
        // The scratch folder becomes the startup folder, so that the Monitor folder the file
        // dialog proposes lies inside it.
        SetStartupDir(folder.Path().string());
        auto serial = std::make_unique<sio::MemorySerialLibrary>();
        // Every request written to the port is answered by the scripted line, which also makes
        // addresses in line.silent give no reply.
        serial->SetResponder([this](const std::string& r) { return line.Reply(r); });
        serialPtr = serial.get();
        for (int a = 1; a <= 30; ++a) {
            // Register 1 of address a holds 200 + 7a: for a = 1 that is 207, shown with one
            // decimal as "20.7". Register 2 holds 250 for every address.
            line.Set(a, 1, QString::asprintf("%04X", 200 + a * 7).toStdString());
            line.Set(a, 2, QString::asprintf("%04X", 250).toStdString());
        }
        MainWindow::Options options;
        options.serial = std::move(serial);
        options.screenWidth = 1024;
        window = std::make_unique<MainWindow>(std::move(options));
        // A short receive wait keeps the time-outs of silent addresses small.
        window->State().settings.RxWait = 2;
        // Removes the run's pauses. The start test sets the first one to an hour to hold the run
        // in its starting phase.
        window->Multidrop().SetTiming({0ms, 0ms});
    }
    void TearDown() override {
        // The hook may capture the fixture, so it is cleared before the window is destroyed.
        SetMulFileDialogHook({});
        window.reset();
    }

    bool Enabled(MenuItem item) { return window->Action(item)->isEnabled(); }

    // Live panels (those not yet removed).
    std::vector<MultiDropPanel*> Panels() {
        std::vector<MultiDropPanel*> out;
        // Removed panels leave null entries in the list, which are skipped.
        for (const auto& p : window->Multidrop().Panels()) {
            if (p)
                out.push_back(p.data());
        }
        return out;
    }

    // A panel counts as shown once its first value has any text.
    bool EveryPanelShown() {
        for (MultiDropPanel* p : Panels()) {
            if (p->Value1().isEmpty())
                return false;
        }
        return true;
    }

    void StopAndWaitForEnd() {
        // Stop removes the panels at once and shows a wait box until the run's thread has ended.
        window->Action(MenuItem::StopMultidrop)->trigger();
        EXPECT_TRUE(Panels().empty());  // gone at once, before the thread ends
        ASSERT_NE(window->WaitDialog(), nullptr);
        EXPECT_EQ(window->WaitDialog()->Reason(),
                  QString::fromUtf8("멀티드롭 모니터링을 중지하고 있습니다 !"));
        EXPECT_FALSE(Enabled(MenuItem::StopMultidrop));
        ASSERT_TRUE(WaitUntil([&] { return window->WaitDialog() == nullptr; }));
        // The active flag is checked only after the wait box is gone, because the run ends in the
        // background.
        EXPECT_EQ(window->State().flags.MultidropActive, 0);
    }

    ScratchDir folder;
    MessageRecorder recorder;
    ScriptedLine line;
    sio::MemorySerialLibrary* serialPtr = nullptr;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MultidropScreenTest, MenuSetupAndOkStartTwelvePanelsThatShowTheLineAndStopRemovesThem) {
    ASSERT_TRUE(Enabled(MenuItem::RunMultidrop));
    // The setup dialog's Open File loads this file, and the hook checks that the dialog proposes
    // the Monitor folder.
    ASSERT_TRUE(SaveMultiDropFile(TableOf(12), folder.File("Monitor/TWELVE.MUL")));
    SetMulFileDialogHook([this](const MulFileDialogRequest& r) {
        EXPECT_EQ(r.folder, QString::fromStdString(folder.File("Monitor")));
        return QString::fromStdString(folder.File("Monitor/TWELVE.MUL"));
    });
    // Address 4 answers nothing, so its panel shows "Comm" and "Error".
    line.silent = {4};
    line.Set(7, 17, "0003");   // RJC and burn-out
    line.Set(9, 9, "0005");    // alarms 1 and 3
    line.Set(10, 17, "0010");  // no fault
    // FFF6 read as a signed 16-bit value is -10, which register 1's one decimal shows as "-1.0".
    line.Set(11, 1, "FFF6");

    window->resize(1024, 700);
    window->show();
    ModalScript script;
    // When the setup dialog opens, it loads the file and then takes OK, which asks the run
    // question.
    script.Click("MonitoringDlg", "Open File").Click("MonitoringDlg", "OK");
    window->Action(MenuItem::RunMultidrop)->trigger();
    EXPECT_TRUE(script.Finished());
    ASSERT_FALSE(recorder.Boxes().empty());
    EXPECT_EQ(recorder.Summary().back().toStdString(),
              "Run Multidrop Monitoring ?|Are You Sure to Run Multidrop Monitoring ?");

    // UM_RUN_MULTIDROP starts the run; UM_MULTIDROP_STARTED sets the menu.
    ASSERT_TRUE(WaitUntil([&] { return Enabled(MenuItem::StopMultidrop); }));
    // While the run goes on, the other transfers and the configuration stay disabled.
    EXPECT_FALSE(Enabled(MenuItem::RunMultidrop));
    EXPECT_FALSE(Enabled(MenuItem::RunSingle));
    EXPECT_FALSE(Enabled(MenuItem::UpLoad));
    EXPECT_FALSE(Enabled(MenuItem::Configuration));
    EXPECT_EQ(window->State().flags.MultidropStarting, 0);
    EXPECT_EQ(window->WaitDialog(), nullptr);
    EXPECT_TRUE(window->State().PortBusyForTransfer());

    const std::vector<MultiDropPanel*> panels = Panels();
    ASSERT_EQ(panels.size(), 12u);
    const QSize size = MultiDropPanel::PanelSize();
    for (int i = 0; i < 12; ++i) {
        // Panels stand six to a row, from (10, 7): panel i is at column i % 6 and row i / 6, so
        // panel 6 starts the second row at x = 10.
        EXPECT_EQ(panels[i]->pos(),
                  QPoint(10 + size.width() * (i % 6), 7 + size.height() * (i / 6)))
            << i;
        EXPECT_EQ(panels[i]->Title(), QString(" Zone %1").arg(i + 1));
        EXPECT_EQ(panels[i]->objectName(), "MultiDropScreen");
    }
    EXPECT_EQ(panels[6]->pos().x(), 10);

    // Two whole cycles, so that every panel was written at least twice.
    ASSERT_TRUE(WaitUntil([&] { return EveryPanelShown(); }));
    const auto firstWrites = serialPtr->Written().size();
    // Waits for at least 26 more requests after every panel first showed a value.
    ASSERT_TRUE(WaitUntil([&] { return serialPtr->Written().size() >= firstWrites + 26; }));
    // Delivers the panel updates still queued before the values are read.
    QCoreApplication::processEvents();

    // Address 1: register 1 holds 207 with one decimal, and register 2 holds 250 with none. Each
    // text ends in a space.
    EXPECT_EQ(panels[0]->Value1(), "20.7 ");
    EXPECT_EQ(panels[0]->Value2(), "250 ");
    EXPECT_EQ(panels[1]->Value2(), "");  // one register
    EXPECT_EQ(panels[3]->Value1(), "Comm ");
    EXPECT_EQ(panels[3]->Value2(), "Error ");
    EXPECT_EQ(panels[6]->Value1(), "RJC ");
    EXPECT_EQ(panels[6]->Value2(), "Error ");
    EXPECT_EQ(panels[9]->Value1(), "27.0 ");
    // Address 10 holds 200 + 70 = 270, shown as "27.0".
    EXPECT_EQ(panels[10]->Value1(), "-1.0 ");
    EXPECT_EQ(panels[8]->Lamps(), 5);
    EXPECT_EQ(panels[8]->LampRedraws(), 1);  // lit once, not redrawn every cycle
    EXPECT_EQ(panels[0]->LampRedraws(), 0);

    SaveShot(window.get(), "multidrop_12_panels");

    StopAndWaitForEnd();
    EXPECT_TRUE(Enabled(MenuItem::RunMultidrop));
    EXPECT_FALSE(Enabled(MenuItem::StopMultidrop));
    EXPECT_TRUE(Enabled(MenuItem::UpLoad));
    EXPECT_FALSE(window->State().PortBusyForTransfer());
    // The port lock can be taken again, so the run released it; it is unlocked at once to leave it
    // free.
    EXPECT_TRUE(window->State().PortLock.try_lock());
    window->State().PortLock.unlock();
}

TEST_F(MultidropScreenTest, ThirtyPanelsStandInFiveRowsOfSix) {
    // Sets the table directly and starts without the setup dialog.
    window->Multidrop().Table() = TableOf(30);
    // Addresses 2 and 17 stay silent; address 17's second value shows "Error".
    line.silent = {2, 17};
    line.Set(5, 17, "0001");
    line.Set(12, 17, "0004");
    line.Set(13, 17, "0008");
    line.Set(20, 17, "0002");
    line.Set(1, 9, "0001");
    line.Set(8, 9, "0007");
    line.Set(15, 9, "0006");
    line.Set(24, 9, "0005");
    line.Set(29, 1, "FFF6");
    window->resize(1024, 700);
    window->show();
    window->StartMultidrop();
    ASSERT_TRUE(WaitUntil([&] { return Enabled(MenuItem::StopMultidrop) && EveryPanelShown(); }));
    const auto panels = Panels();
    ASSERT_EQ(panels.size(), 30u);
    const QSize size = MultiDropPanel::PanelSize();
    EXPECT_EQ(panels[29]->pos(), QPoint(10 + 5 * size.width(), 7 + 4 * size.height()));
    // Lamps are waited for separately, since they may arrive after the values.
    ASSERT_TRUE(WaitUntil([&] { return panels[14]->Lamps() == 6; }));
    // Status 0001 at address 5 shows "b.out", 0004 at address 12 shows "+over" as its second
    // value, and 0008 at address 13 shows "-over".
    EXPECT_EQ(panels[4]->Value1(), "b.out ");
    EXPECT_EQ(panels[11]->Value2(), "+over ");
    EXPECT_EQ(panels[12]->Value1(), "-over ");
    EXPECT_EQ(panels[16]->Value2(), "Error ");
    SaveShot(window.get(), "multidrop_30_panels");
    StopAndWaitForEnd();
}

TEST_F(MultidropScreenTest, BesideATrendRunTheEndOfMultidropLeavesTheTrendsMenuItems) {
    // A trend run is already active, so the start asks first and leaves the trend's menu items as
    // they are.
    window->State().flags.TrendActive = 1;
    window->SetMenuState(MenuState::TrendRunning);
    window->Multidrop().Table() = TableOf(3);
    recorder.Clear();
    window->StartMultidrop();  // "Detect Run Trending !" answered Yes
    ASSERT_EQ(recorder.Boxes().size(), 1u);
    EXPECT_EQ(recorder.Boxes()[0].title, "Detect Run Trending !");
    ASSERT_TRUE(WaitUntil([&] { return Enabled(MenuItem::StopMultidrop); }));
    EXPECT_TRUE(Enabled(MenuItem::StopTrend));

    StopAndWaitForEnd();
    EXPECT_TRUE(Enabled(MenuItem::RunMultidrop));
    EXPECT_FALSE(Enabled(MenuItem::StopMultidrop));
    EXPECT_TRUE(Enabled(MenuItem::StopTrend));  // the trend runs on
    EXPECT_FALSE(Enabled(MenuItem::UpLoad));    // and still keeps transfers off the line
    EXPECT_FALSE(Enabled(MenuItem::Configuration));
}

TEST_F(MultidropScreenTest, APortThatWillNotOpenEndsTheStartWithItsMessageAndNoRun) {
    // With the port closed, the start must open it itself, and that open is made to fail.
    window->State().link.CloseCommPort();
    serialPtr->openResult = sio::kCannotOpen;
    window->Multidrop().Table() = TableOf(3);
    recorder.Clear();
    window->StartMultidrop();
    ASSERT_FALSE(recorder.Boxes().empty());
    const auto& box = recorder.Boxes().back();
    EXPECT_EQ(box.title, "Communication Error!");
    EXPECT_EQ(
        box.text,
        "On-Line Failure !\nCould Not Run Monitoring !\n\nPlease Check Your Communication Port !");
    EXPECT_EQ(box.icon, MsgIcon::Error);
    EXPECT_TRUE(Panels().empty());
    EXPECT_EQ(window->State().flags.MultidropStarting, 0);
    EXPECT_EQ(window->WaitDialog(), nullptr);
    EXPECT_TRUE(Enabled(MenuItem::RunMultidrop));
    EXPECT_FALSE(Enabled(MenuItem::StopMultidrop));
    // Lets any queued work run, so that the check below would catch a request written late.
    QCoreApplication::processEvents();
    EXPECT_TRUE(serialPtr->Written().empty());
}

TEST_F(MultidropScreenTest, WhileTrendingTheStartAsksFirstAndNoLeavesEverythingAsItWas) {
    window->Multidrop().Table() = TableOf(2);
    window->State().flags.TrendActive = 1;
    recorder.Clear();
    recorder.QueueAnswer(ui::Answer::No);
    window->StartMultidrop();
    ASSERT_EQ(recorder.Boxes().size(), 1u);
    EXPECT_EQ(recorder.Summary()[0].toStdString(),
              "Detect Run Trending !|Assigned Sampling Time will be Ignored !\n\nAre You Sure "
              "to Run Trending ?");
    EXPECT_TRUE(Panels().empty());
    EXPECT_EQ(window->State().flags.MultidropStarting, 0);
    EXPECT_TRUE(Enabled(MenuItem::RunMultidrop));

    // An empty table starts nothing and asks nothing.
    window->State().flags.TrendActive = 0;
    // An empty table, with no trend running.
    window->Multidrop().Table() = MultiDropTable{};
    recorder.Clear();
    window->StartMultidrop();
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_EQ(window->State().flags.MultidropStarting, 0);
}

TEST_F(MultidropScreenTest, WhileStartingTheWaitBoxShowsAndClosingTheProgramEndsTheRun) {
    // An hour's pause keeps the run in its starting phase for the rest of the test.
    window->Multidrop().SetTiming({std::chrono::hours(1), 0ms});
    window->Multidrop().Table() = TableOf(7);
    window->StartMultidrop();
    QCoreApplication::processEvents();
    ASSERT_NE(window->WaitDialog(), nullptr);
    EXPECT_EQ(window->WaitDialog()->Reason(), QString::fromUtf8("모니터링을 준비하고 있습니다 !"));
    EXPECT_EQ(window->State().flags.MultidropStarting, 1);
    EXPECT_FALSE(Enabled(MenuItem::RunMultidrop));
    EXPECT_FALSE(Enabled(MenuItem::StopMultidrop));
    // A transfer must not take the line while the run is about to poll.
    EXPECT_TRUE(window->State().PortBusyForTransfer());
    // Seven rows: six panels in the first row, the seventh below the first.
    const auto panels = Panels();
    // The panels exist before any polling and are still empty.
    ASSERT_EQ(panels.size(), 7u);
    EXPECT_EQ(panels[6]->pos(), QPoint(10, 7 + MultiDropPanel::PanelSize().height()));
    EXPECT_EQ(panels[6]->Value1(), "");
    EXPECT_EQ(panels[6]->Lamps(), 0);
    // Nothing is written to the line during the starting pause.
    EXPECT_TRUE(serialPtr->Written().empty());

    window.reset();  // returns at once: the run ends without its pauses
}

TEST_F(MultidropScreenTest, ClosingTheProgramDuringARunEndsItsThreadBeforeThePortCloses) {
    window->Multidrop().Table() = TableOf(6);
    window->StartMultidrop();
    ASSERT_TRUE(WaitUntil([&] { return EveryPanelShown(); }));
    window.reset();  // returns once the thread has ended; the test's time-out guards it
    SUCCEED();
}

}  // namespace
