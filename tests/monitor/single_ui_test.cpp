// The single monitoring screens offscreen: the setup dialog's checks, files and questions, the
// set-value dialog, and a run on the main window against a scripted controller.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <cmath>
#include <filesystem>

#include "base/files.h"
#include "editor/modal_script.h"
#include "graphdata/graph_file.h"
#include "monitor/single_display.h"
#include "monitor/single_setup_dialog.h"
#include "monitor/single_sv_dialog.h"
#include "shell/main_window.h"
#include "single_fixtures.h"
#include "support/message_recorder.h"
#include "support/scratch_dir.h"

namespace {

// Pumps the event loop in slices of up to 10 ms, with a 2 ms sleep between them, until `done`
// holds; returns false once `limitMs` has passed, 20 s unless given.
bool ProcessUntil(const std::function<bool()>& done, int limitMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Looks up a child by object name; a missing widget is reported as a test failure naming it, and
// null is still returned.
template <class W>
W* Find(QWidget* parent, const QString& name) {
    W* w = parent->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

// QLineEdit::setText does not emit textEdited, so the signal is emitted by hand to run the
// dialog's handlers for user edits.
void Type(QWidget* dialog, const QString& name, const QString& text) {
    auto* edit = Find<QLineEdit>(dialog, name);
    edit->setText(text);
    emit edit->textEdited(text);
}

// Clicks only when the state must change, so the box emits its signals as if the user toggled it.
void Check(QWidget* dialog, const QString& name, bool on) {
    auto* box = Find<QCheckBox>(dialog, name);
    if (box->isChecked() != on)
        box->click();
}

// Base for the dialog tests: files are kept in a scratch folder, and file dialogs are answered
// from a queue.
class SingleUiTest : public testing::Test {
  protected:
    void SetUp() override {
        // Points the startup folder at the scratch folder, so the dialogs work there.
        SetStartupDir(dir.Path().string());
        // Each file request is recorded and answered with the next queued path; an empty queue
        // answers with an empty string.
        SetSingleFileDialogHook([this](const SingleFileRequest& r) {
            fileRequests.push_back(r);
            if (fileAnswers.empty())
                return QString();
            const QString path = fileAnswers.front();
            fileAnswers.erase(fileAnswers.begin());
            return path;
        });
    }
    // Both hooks are cleared so a test's answers cannot leak into the next test.
    void TearDown() override {
        SetSingleFileDialogHook({});
        SetSingleColourDialogHook({});
    }

    QString Path(const char* name) { return QString::fromStdString(dir.File(name)); }

    ScratchDir dir;
    MessageRecorder recorder;
    std::vector<SingleFileRequest> fileRequests;
    std::vector<QString> fileAnswers;
};

TEST_F(SingleUiTest, TheDialogStartsFromTheDefaultsAndRefusesEntriesWithTheirMessages) {
    // The dialog is opened twice; changes made in the first must not carry over to the second.
    for (int open = 0; open < 2; ++open) {
        SingleMoniConfigDlg dialog(dir.Path().string(), dir.Path().string(), nullptr);
        EXPECT_EQ(dialog.objectName(), "SingleMoniConfigDlg");
        EXPECT_EQ(dialog.windowTitle(), "Set Single Monitoring");
        EXPECT_EQ(Find<QLineEdit>(&dialog, "Title")->text(), "untitled");
        EXPECT_EQ(Find<QLineEdit>(&dialog, "Address")->text(), "1");
        EXPECT_EQ(Find<QLineEdit>(&dialog, "Sampling")->text(), "10");
        EXPECT_EQ(Find<QLineEdit>(&dialog, "GraphRegister3")->text(), "0000");
        EXPECT_EQ(Find<QLineEdit>(&dialog, "GraphFRH3")->text(), "1");
        // FR-H is disabled while its graph slot is off and enabled once it is switched on.
        EXPECT_FALSE(Find<QLineEdit>(&dialog, "GraphFRH3")->isEnabled());
        // The unit list offers 55 entries.
        EXPECT_EQ(Find<QComboBox>(&dialog, "DigitalUnit1")->count(), 55);
        // The first time, change things; the second time must not show them.
        Type(&dialog, "Title", "changed");
        Check(&dialog, "GraphOn3", true);
        EXPECT_TRUE(Find<QLineEdit>(&dialog, "GraphFRH3")->isEnabled());
        EXPECT_TRUE(dialog.SetupModified());
    }

    // Three refused attempts in a row, each stopped by a different check and reported with its own
    // message box.
    SingleMoniConfigDlg dialog(dir.Path().string(), dir.Path().string(), nullptr);
    Type(&dialog, "Address", "0");
    Check(&dialog, "DigitalOn2", true);
    Type(&dialog, "DigitalRegister2", "0700");
    // Address 0 is reported even though register 0700 is also bad, since the address is checked
    // first.
    dialog.OnOk();
    Type(&dialog, "Address", "7");
    dialog.OnOk();
    Type(&dialog, "DigitalRegister2", "0001");
    Check(&dialog, "GraphOn4", true);
    Type(&dialog, "GraphRegister4", "0002");
    Type(&dialog, "GraphFRL4", "abc");
    // Saving validates first; the failure here means no file dialog is opened.
    dialog.OnSaveFile();
    ASSERT_EQ(recorder.Boxes().size(), 3u);
    EXPECT_EQ(recorder.Summary()[0], "Data Set Error !|Illegal Address Set !\nAddress : 1~99");
    EXPECT_EQ(recorder.Summary()[1],
              "Data Set Error !|Illegal Register No. Set ! No #02 - Digital Data");
    EXPECT_EQ(recorder.Summary()[2], "Data Set Error !|Illegal FR-L Set ! No #04");
    EXPECT_EQ(recorder.Boxes()[0].icon, MsgIcon::Error);
    // The dialog was never accepted.
    EXPECT_TRUE(dialog.isVisible() == false && dialog.result() == 0);
    EXPECT_TRUE(fileRequests.empty());
    // None of the refused entries reached the setup.
    EXPECT_EQ(dialog.Setup(), SingleMoniSetup{});  // nothing was committed
}

TEST_F(SingleUiTest, SaveAndOpenKeepTheSetupAndAShortFileIsRefusedSilently) {
    SingleMoniConfigDlg dialog(dir.Path().string(), dir.Path().string(), nullptr);
    Type(&dialog, "Title", "Oven");
    Check(&dialog, "GraphOn1", true);
    Type(&dialog, "GraphRegister1", "1");
    // "-1.25" at dot 1 is saved as -12.
    Type(&dialog, "GraphFRL1", "-1.25");
    Type(&dialog, "GraphDot1", "1");
    fileAnswers = {Path("A.SNG")};
    dialog.OnSaveFile();
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].title, "Save Single Monitoring File");
    EXPECT_EQ(fileRequests[0].filter, "Register File (*.SNG)");
    EXPECT_EQ(fileRequests[0].defaultSuffix, "SNG");
    // A successful save clears the changed mark and keeps only the bare file name.
    EXPECT_FALSE(dialog.SetupModified());
    EXPECT_EQ(dialog.SetupFileName(), "A.SNG");
    const auto saved = LoadSingleMoniSetup(dir.File("A.SNG"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->graph[0].frLow, -12);
    EXPECT_EQ(saved->graphCount, 1);

    SingleMoniConfigDlg other(dir.Path().string(), dir.Path().string(), nullptr);
    ASSERT_TRUE(WriteFileAtomically(dir.File("SHORT.SNG"), Bytes(100, 0)));
    // Answers for three opens in order: the saved file, a 100-byte file, then a cancel.
    fileAnswers = {Path("A.SNG"), Path("SHORT.SNG"), QString()};
    other.OnOpenFile();
    EXPECT_EQ(Find<QLineEdit>(&other, "Title")->text(), "Oven");
    // The loaded -12 at dot 1 shows as "-1.2", and the field is enabled because its slot is on.
    EXPECT_EQ(Find<QLineEdit>(&other, "GraphFRL1")->text(), "-1.2");
    EXPECT_TRUE(Find<QLineEdit>(&other, "GraphFRL1")->isEnabled());
    EXPECT_EQ(other.SetupFileName(), "A.SNG");
    // The 100-byte file is too short to load.
    other.OnOpenFile();  // too short: nothing changes, the name stays
    EXPECT_EQ(other.SetupFileName(), "A.SNG");
    EXPECT_EQ(Find<QLineEdit>(&other, "Title")->text(), "Oven");
    other.OnOpenFile();  // cancelled: the names are emptied
    EXPECT_EQ(other.SetupFileName(), "");
    EXPECT_EQ(fileRequests[1].title, "Open Single Monitoring File");
    // Neither the short file nor the cancel shows a message.
    EXPECT_TRUE(recorder.Boxes().empty());

    // A save that fails tells so and still clears the changed mark.
    Type(&other, "Title", "x");
    // The folder "none" does not exist, so this save fails.
    fileAnswers = {QString::fromStdString((dir.Path() / "none" / "B.SNG").string())};
    other.OnSaveFile();
    ASSERT_EQ(recorder.Boxes().size(), 1u);
    EXPECT_EQ(recorder.Summary()[0],
              "Single Monitoring File Save Failure!|Could Not Save On File !");
    // The changed mark is cleared even though the save failed.
    EXPECT_FALSE(other.SetupModified());
}

TEST_F(SingleUiTest, OkSavesAChangedSetupThenAsksToRunAndToRecord) {
    {
        // A cancelled colour choice still counts as a change, so OK offers to save it; with
        // nothing switched on there is no run.
        SetSingleColourDialogHook([](const QColor&) { return std::nullopt; });
        SingleMoniConfigDlg dialog(dir.Path().string(), dir.Path().string(), nullptr);
        Check(&dialog, "GraphOn2", true);
        Check(&dialog, "GraphOn2", false);
        // The button is enabled by hand so the click reaches its handler while the slot is off.
        Find<QPushButton>(&dialog, "LineColor2")->setEnabled(true);
        Find<QPushButton>(&dialog, "LineColor2")->click();
        // No answers are queued, so the save dialog gets an empty path; with nothing switched on,
        // OK then refuses to run.
        dialog.OnOk();
        ASSERT_EQ(fileRequests.size(), 1u);
        EXPECT_EQ(fileRequests[0].title, "Save Single Monitoring File");
        EXPECT_EQ(recorder.Summary(),
                  (std::vector<QString>{"Stop Single Monitoring|You Must Set Data !"}));
        EXPECT_EQ(recorder.Boxes()[0].icon, MsgIcon::Exclamation);
        EXPECT_FALSE(dialog.RunRequested());
    }
    recorder.Clear();
    fileRequests.clear();
    SetSingleColourDialogHook([](const QColor&) { return QColor(0, 0, 255); });
    SingleMoniConfigDlg dialog(dir.Path().string(), dir.Path().string(), nullptr);
    Check(&dialog, "GraphOn1", true);
    Type(&dialog, "GraphRegister1", "0001");
    Find<QPushButton>(&dialog, "LineColor1")->click();
    // The first answer leaves the setup save empty; the second gives the path for recording.
    fileAnswers = {QString(), Path("RUN.GRS")};
    dialog.OnOk();
    // Blue (0, 0, 255) is stored with red in the low byte, so it reads 0xFF0000.
    EXPECT_EQ(dialog.Setup().graph[0].lineColour, 0xFF0000u);
    EXPECT_EQ(
        recorder.Summary(),
        (std::vector<QString>{"Run Single Monitoring ?|Are You Sure to Run Single Monitoring ?",
                              "Save Graph Data ?|Do You Want to Save Graph Data ?"}));
    ASSERT_EQ(fileRequests.size(), 2u);
    EXPECT_EQ(fileRequests[1].title, "Save Graph Data File");
    EXPECT_EQ(fileRequests[1].filter, "Register File (*.GRS)");
    EXPECT_EQ(fileRequests[1].defaultSuffix, "GRS");
    EXPECT_TRUE(dialog.RunRequested());
    EXPECT_EQ(dialog.RecordPath(), Path("RUN.GRS"));
    // A run that was asked for accepts the dialog.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // No to the run question: the dialog closes without a run.
    recorder.Clear();
    // The first question is answered No, so the recording question never comes.
    recorder.QueueAnswer(ui::Answer::No);
    SingleMoniConfigDlg declined(dir.Path().string(), dir.Path().string(), nullptr);
    Check(&declined, "DigitalOn1", true);
    Type(&declined, "DigitalRegister1", "0001");
    declined.OnOk();
    EXPECT_FALSE(declined.RunRequested());
    EXPECT_EQ(recorder.Boxes().size(), 1u);
}

// Entries are read at the controller's dot position: "12.34" at dot 2 gives 1234.
TEST_F(SingleUiTest, TheSetValueDialogReadsWithTheControllersDecimals) {
    struct Case {
        const char* text;
        int dot;
        bool accepted;
        std::int32_t value;
    };
    const Case cases[] = {{"abc", 1, false, 0},   {"0", 1, true, 0},
                          {"-5", 0, true, -5},    {"12.34", 2, true, 1234},
                          {"40000", 0, false, 0}, {"-32768", 0, true, -32768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        recorder.Clear();
        SetSVDlg dialog(1, c.dot, nullptr);
        EXPECT_EQ(dialog.objectName(), "SetSVDlg");
        // The dialog is given index 1 and titled with SV No. 2.
        EXPECT_EQ(dialog.windowTitle(), "Set SV (SV No. = 2)");
        dialog.Entry()->setText(c.text);
        dialog.OnOk();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(dialog.Value(), c.value);
            EXPECT_TRUE(recorder.Boxes().empty());
        } else {
            EXPECT_EQ(recorder.Summary(),
                      (std::vector<QString>{"Data Set Error !|Illegal Data Setting !"}));
        }
    }
}

// The main window over a scripted controller on the in-memory line.
class SingleWindowTest : public SingleUiTest {
  protected:
    // The window takes ownership of the in-memory serial library; `line` keeps a pointer to it
    // that is valid only while the window exists.
    std::unique_ptr<MainWindow> MakeWindow() {
        auto serial = std::make_unique<sio::MemorySerialLibrary>();
        line = serial.get();
        // Each request on the line is answered by the scripted controller.
        line->SetResponder([this](const std::string& r) { return controller.Reply(r); });
        MainWindow::Options options;
        options.serial = std::move(serial);
        options.screenWidth = 1024;
        auto window = std::make_unique<MainWindow>(std::move(options));
        window->State().settings.TxDelay = 0;
        window->State().settings.RxWait = 3;
        window->resize(1000, 560);
        window->show();
        return window;
    }

    // Runs the setup dialog through the menu with two digital items and `graphs` graph items.
    void RunSetup(MainWindow& window, int graphs, const QString& record) {
        // Fills in the setup dialog when it opens modally, then presses OK.
        ModalScript script;
        script.On("SingleMoniConfigDlg", [graphs](QWidget* d) {
            Type(d, "Title", "Furnace 2 / Zone A");
            Type(d, "Address", "1");
            Type(d, "Sampling", "1");
            Check(d, "DigitalOn1", true);
            Type(d, "DigitalContents1", "PV");
            Type(d, "DigitalRegister1", "0001");
            Type(d, "DigitalDot1", "1");
            Find<QComboBox>(d, "DigitalUnit1")->setCurrentIndex(1);
            Check(d, "DigitalOn2", true);
            Type(d, "DigitalContents2", "OUT");
            Type(d, "DigitalRegister2", "0003");
            Type(d, "DigitalDot2", "1");
            Find<QComboBox>(d, "DigitalUnit2")->setCurrentIndex(3);
            const char* names[] = {"PV", "SV", "OUT"};
            const QColor colours[] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 128, 0)};
            for (int k = 0; k < graphs; ++k) {
                const QString n = QString::number(k + 1);
                Check(d, "GraphOn" + n, true);
                Type(d, "GraphContents" + n, names[k]);
                // Graph register numbers are padded to four digits: k = 0 gives "0001".
                Type(d, "GraphRegister" + n, QString("%1").arg(k + 1, 4, 10, QChar('0')));
                Type(d, "GraphFRL" + n, "-50");
                Type(d, "GraphFRH" + n, "150");
                Type(d, "GraphDot" + n, "0");
                Find<QComboBox>(d, "GraphUnit" + n)->setCurrentIndex(1);
                // The colour hook is set before each slot's button so every slot gets its own
                // colour.
                SetSingleColourDialogHook([c = colours[k]](const QColor&) { return c; });
                Find<QPushButton>(d, "LineColor" + n)->click();
            }
            SetSingleColourDialogHook({});
            SaveShot(d, "single_setup_dialog");
            ModalScript::ClickLater(d, "OK");
        });
        // The first file answer saves the setup to FURNACE.SNG; the second is the recording path,
        // and an empty path means no recording.
        fileAnswers = {Path("FURNACE.SNG"), record};
        window.OnRunSingle();
        // Fails if the dialog never opened or its script did not finish.
        ASSERT_TRUE(script.Finished());
    }

    sio::MemorySerialLibrary* line = nullptr;
    ScriptedSingleController controller;
};

TEST_F(SingleWindowTest, ARunShowsValuesAndGraphRecordsAndStopsPromptlyFromTheMenu) {
    auto window = MakeWindow();
    // Register 3 holds 75; digital slot 2 reads it at dot 1, so it shows "7.5".
    controller.Set(1, 253);
    controller.Set(2, 100);
    controller.Set(3, 75);
    // A process value that swings and a set value that steps, after the first poll.
    controller.wave = [](std::map<int, int>& r, int n) {
        if (n == 1)
            return;
        r[1] = static_cast<int>(50 + 60 * std::sin(n / 25.0));
        r[2] = n % 200 < 100 ? 100 : 20;
    };
    controller.Set(100, 0);
    controller.Set(300, 1);
    controller.Set(301, 1000);
    controller.Set(302, 2000);
    // 0xFFFB is -5, so SV3 at one decimal shows "-0.5".
    controller.Set(303, 0xFFFB);
    controller.Set(614, 1);
    SingleMonitor* single = window->Single();
    // A 50 ms poll period and a 20 ms end pause.
    single->SetTiming({std::chrono::milliseconds(50), std::chrono::milliseconds(20)});
    RunSetup(*window, 2, Path("RUN.GRS"));

    ASSERT_TRUE(
        ProcessUntil([&] { return single->Display() && single->Points()->Count() >= 260; }));
    SingleDisplay* d = single->Display();
    EXPECT_TRUE(window->Action(MenuItem::StopSingle)->isEnabled());
    EXPECT_FALSE(window->Action(MenuItem::RunSingle)->isEnabled());
    EXPECT_FALSE(window->Action(MenuItem::UpLoad)->isEnabled());
    EXPECT_EQ(window->State().flags.GraphFileOpen, 1);
    EXPECT_EQ(window->State().activity.Running(),
              std::vector<std::string>{"Single monitoring of address 1"})
        << "the status bar names the run";
    EXPECT_EQ(d->DigitalName(0)->text(), "PV");
    // Unused slots show ".....".
    EXPECT_EQ(d->DigitalName(2)->text(), ".....");
    EXPECT_FALSE(d->DigitalValue(0)->text().isEmpty());
    EXPECT_EQ(d->DigitalValue(1)->text(), "7.5");
    EXPECT_EQ(d->DigitalUnit(0)->text(), QString::fromUtf8("℃"));
    // Graph slot 2 reads register 2 at dot 0, so it shows one of the wave's two steps.
    EXPECT_TRUE(d->GraphValue(1)->text() == "100" || d->GraphValue(1)->text() == "20");
    EXPECT_EQ(d->GraphValue(2)->text(), "");
    EXPECT_EQ(d->GraphRange(0)->text(), "-50~150");
    EXPECT_EQ(d->GraphName(2)->text(), ".....");
    EXPECT_EQ(d->List(SingleList::Mode)->currentText(), "LOCAL");
    EXPECT_FALSE(d->List(SingleList::Program)->isEnabled());
    EXPECT_TRUE(d->List(SingleList::SvNumber)->isEnabled());
    // Register 300 holds 1, shown as "SV1".
    EXPECT_EQ(d->List(SingleList::SvNumber)->currentText(), "SV1");
    EXPECT_EQ(d->SvValue(2)->text(), "-0.5");
    SaveShot(window.get(), "single_running_dr");

    // The operator changes the mode: asked first, then sent at once.
    recorder.Clear();
    // setCurrentIndex does not emit activated, so the signal is emitted by hand as a user choice
    // would.
    d->List(SingleList::Mode)->setCurrentIndex(2);
    emit d->List(SingleList::Mode)->activated(2);
    EXPECT_EQ(recorder.Summary(),
              (std::vector<QString>{"Change Mode ?|Are You Sure to Change Mode ?"}));
    // Index 2 is written to register 100 after the operator confirms.
    ASSERT_TRUE(ProcessUntil([&] { return controller.Get(100) == 2; }));

    // Painting while the run appends and prunes.
    for (int i = 0; i < 30; ++i) {
        d->grab();
        QCoreApplication::processEvents();
    }
    // The point list stays at 499 or fewer.
    EXPECT_LE(single->Points()->Count(), 499u);

    recorder.Clear();
    window->Action(MenuItem::StopSingle)->trigger();
    // Stopping from the menu shows a wait dialog, which must close within 5 s once the run ends.
    ASSERT_NE(window->WaitDialog(), nullptr);
    ASSERT_TRUE(ProcessUntil([&] { return window->WaitDialog() == nullptr; }, 5000));
    EXPECT_TRUE(window->Action(MenuItem::RunSingle)->isEnabled());
    EXPECT_EQ(window->State().flags.SingleRun, 0);
    EXPECT_EQ(window->State().flags.GraphFileOpen, 0);
    // Stopping closes the recording but keeps the display shown.
    EXPECT_EQ(window->State().flags.SingleShown, 1);  // the display stays
    EXPECT_TRUE(window->State().activity.Running().empty());
    EXPECT_FALSE(d->List(SingleList::Mode)->isEnabled());

    RecordingMessageSink reader;
    // The recording is readable after the stop and holds the setup's title, its two channels and
    // FR-L, and at least as many samples as the points seen.
    const auto summary = ReadGraphSummary(dir.File("RUN.GRS"), GraphKind::Single, reader);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->single.title, "Furnace 2 / Zone A");
    EXPECT_EQ(summary->single.channelCount, 2);
    EXPECT_EQ(summary->single.frLow[1], -50);
    EXPECT_GE(summary->sampleCount, 260);
    // OK also saved the setup to FURNACE.SNG.
    EXPECT_TRUE(LoadSingleMoniSetup(dir.File("FURNACE.SNG")));
}

TEST_F(SingleWindowTest, AGmControllerGraysTheModeAndProgramListsButKeepsSetSv) {
    auto window = MakeWindow();
    controller.identity = "GM7 3 0000 GM7    \r\n";
    controller.Set(1, 253);
    controller.Set(2, 40);
    // Register 300 holds 2, shown as "SV2".
    controller.Set(300, 2);
    SingleMonitor* single = window->Single();
    single->SetTiming({std::chrono::milliseconds(50), std::chrono::milliseconds(40)});
    RunSetup(*window, 1, QString());
    ASSERT_TRUE(ProcessUntil([&] { return single->Display() && single->Display()->HasPoll(); }));
    SingleDisplay* d = single->Display();
    ProcessUntil([&] { return single->Points()->Count() >= 30; });
    EXPECT_FALSE(d->List(SingleList::Mode)->isEnabled());
    EXPECT_FALSE(d->ListLabel(SingleList::Mode)->isEnabled());
    EXPECT_FALSE(d->List(SingleList::Program)->isEnabled());
    EXPECT_EQ(d->List(SingleList::SvNumber)->currentText(), "SV2");
    // Register 1 holds 253: the digital item at dot 1 shows "25.3", and the graph item at dot 0
    // shows "253".
    EXPECT_EQ(d->DigitalValue(0)->text(), "25.3");
    EXPECT_EQ(d->GraphValue(0)->text(), "253");
    EXPECT_EQ(d->GraphRange(0)->text(), "-50~150");
    // A GM controller shows no SV values, yet its Set SV buttons stay enabled.
    EXPECT_EQ(d->SvValue(0)->text(), "");
    EXPECT_TRUE(d->SetSvButton(2)->isEnabled());
    // The empty recording path means no graph file was opened.
    EXPECT_EQ(window->State().flags.GraphFileOpen, 0);
    SaveShot(window.get(), "single_running_gm");

    // Set SV3 opens the set-value dialog; its value goes to register 0303.
    ModalScript script;
    script.On("SetSVDlg", [](QWidget* dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Set SV (SV No. = 3)");
        Find<QLineEdit>(dlg, "SetValue")->setText("-5");
        SaveShot(dlg, "single_set_sv_dialog");
        ModalScript::ClickLater(dlg, "OK");
    });
    // Button index 2 is SV3; the entered -5 reaches register 0303 as 0xFFFB.
    d->SetSvButton(2)->click();
    EXPECT_TRUE(script.Finished());
    ASSERT_TRUE(ProcessUntil([&] { return controller.Get(303) == 0xFFFB; }));

    // Exit while the run goes on: the run ends with the window.
    recorder.QueueAnswer(ui::Answer::Yes);
    window.reset();
    // At least 30 polls were sent before the exit.
    EXPECT_GE(controller.Count("DMC"), 30);
}

// Destroying the window during a recording must still leave a file that reads back with its
// samples.
TEST_F(SingleWindowTest, ExitWhileRecordingLeavesTheRecordingClosed) {
    auto window = MakeWindow();
    controller.Set(2, 10);
    window->Single()->SetTiming({std::chrono::milliseconds(50), std::chrono::milliseconds(30)});
    RunSetup(*window, 1, Path("EXIT.GRS"));
    ASSERT_TRUE(ProcessUntil([&] { return window->Single()->Points()->Count() >= 3; }));
    // The window goes away while the run is still recording.
    window.reset();
    RecordingMessageSink reader;
    const auto summary = ReadGraphSummary(dir.File("EXIT.GRS"), GraphKind::Single, reader);
    ASSERT_TRUE(summary);
    EXPECT_GE(summary->sampleCount, 3);
}

}  // namespace
