// The trend setup dialog, the trend window with its information dialog, and trending from
// the main window's menu, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>

#include "base/files.h"
#include "editor/modal_script.h"
#include "graphdata/graph_file.h"
#include "shell/main_window.h"
#include "sio/memory_serial.h"
#include "support/message_recorder.h"
#include "support/scratch_dir.h"
#include "trend/trend_fixture.h"
#include "trend/trend_set_dialog.h"
#include "trend/trend_window.h"

using namespace std::chrono_literals;

namespace {

// Converts with QString::fromStdString, so the std::string is read as UTF-8.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Runs the event loop until `done` holds or `limit` passes.
bool SpinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    // The deadline is fixed once, before the first check. `done` is tested before the deadline, so
    // a condition that already holds returns true even with a zero limit.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Queued events run here, including cross-thread signals and deferred deletions, which
        // several tests wait on through a QPointer. The short qWait keeps the loop from spinning
        // flat out.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

// Every DRR of one register answers with the word set for it (0100 when none was set).
class WordLine {
  public:
    // The responder captures this, so every answer the memory line gives comes from this object's
    // map while the responder is installed.
    explicit WordLine(sio::MemorySerialLibrary& serial) {
        serial.SetResponder([this](const std::string& r) { return Reply(r); });
    }
    // A request is read by fixed offsets: index 0 is the start byte, 1–2 the address, 3–5 the
    // command and 10–13 the register. For example, "\x02" "01DRR,01,0001\r\n" gives address 1 and
    // register 1. With no word set, it is answered at once with "\x02" "01DRR,OK,0100\r\n".
    std::vector<sio::MemorySerialLibrary::Chunk> Reply(const std::string& request) {
        std::lock_guard<std::mutex> guard(mutex_);
        // Requests shorter than 14 characters, or any command other than DRR, get no chunks back.
        if (request.size() < 14 || request.substr(3, 3) != "DRR")
            return {};
        const int address = std::stoi(request.substr(1, 2));
        const int reg = std::stoi(request.substr(10, 4));
        const auto it = words_.find({address, reg});
        const std::string word = it == words_.end() ? "0100" : it->second;
        return {{0ms, "\x02" + request.substr(1, 2) + "DRR,OK," + word + "\r\n"}};
    }
    // Guarded by the same mutex as Reply, because Reply runs on whichever thread writes to the
    // line (a trend session's thread among them) while the test may call Set.
    void Set(int address, int reg, const std::string& word) {
        std::lock_guard<std::mutex> guard(mutex_);
        words_[{address, reg}] = word;
    }

  private:
    std::mutex mutex_;
    std::map<std::pair<int, int>, std::string> words_;
};

// ---- the setup dialog ----

class TrendSetDlgTest : public testing::Test {
  protected:
    // Both hooks are static on TrendSetDlg. Each file request is recorded and answered with the
    // next queued answer, in order; an empty queue gives an empty QString, which the tests treat
    // as a cancelled file dialog.
    void SetUp() override {
        SetStartupDir(dir.Path().string());
        TrendSetDlg::SetFileHook([this](const TrendSetDlg::FileRequest& r) {
            requests.push_back(r);
            if (fileAnswers.empty())
                return QString();
            const QString a = fileAnswers.front();
            fileAnswers.erase(fileAnswers.begin());
            return a;
        });
        // The chooser records the colour the dialog starts from and returns chosenColour. An empty
        // optional stands for a cancelled choice.
        TrendSetDlg::SetColourChooser([this](const QColor& initial, QWidget*) {
            initialColours.push_back(initial);
            return chosenColour;
        });
    }
    // The static hooks capture this, so they are cleared before the fixture goes away and cannot
    // reach a destroyed fixture from a later test.
    void TearDown() override {
        TrendSetDlg::SetFileHook({});
        TrendSetDlg::SetColourChooser({});
    }

    // Records a failure naming the object when no child matches, and returns the pointer either
    // way.
    template <class W>
    W* Find(QWidget& dialog, const QString& name) {
        W* w = dialog.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    void Set(QWidget& dialog, const QString& name, const QString& text) {
        Find<QLineEdit>(dialog, name)->setText(text);
    }
    // Switches row i on and gives it a valid channel, as a user would type it.
    void FillRow(QWidget& dialog, int i, const QString& address, const QString& reg) {
        const QString n = QString::number(i);
        Find<QCheckBox>(dialog, "onOff" + n)->click();
        Set(dialog, "addr" + n, address);
        Set(dialog, "register" + n, reg);
        Set(dialog, "frLow" + n, "0.0");
        Set(dialog, "frHigh" + n, "100.0");
        Set(dialog, "dot" + n, "1");
    }

    ScratchDir dir;
    QWidget mainWindow;
    MessageRecorder recorder;
    // Sampling 77 with one channel at (5, 5). The first test shows the dialog overwrites these
    // with its defaults on opening.
    TrendSettings settings = SetupOf({{5, 5}}, 77);  // what a previous trend left
    std::vector<TrendSetDlg::FileRequest> requests;
    std::vector<QString> fileAnswers;
    std::optional<QColor> chosenColour;
    std::vector<QColor> initialColours;
};

// Covers the initial state of every row and the link between a row's check box and its edits.
TEST_F(TrendSetDlgTest, OpensWithTheDefaultsAndRowsOffWhateverTheLastTrendWas) {
    TrendSetDlg dialog(settings, dir.File("Trend"), dir.File("TGraph"), &mainWindow);
    EXPECT_EQ(dialog.objectName(), "TrendSetDlg");
    EXPECT_EQ(dialog.windowTitle(), "Set Trend Data");
    EXPECT_EQ(Find<QLineEdit>(dialog, "title")->text(), "Untitled");
    EXPECT_EQ(Find<QLineEdit>(dialog, "sampling")->text(), "5");
    for (int i = 0; i < 10; ++i) {
        const QString n = QString::number(i);
        EXPECT_FALSE(Find<QCheckBox>(dialog, "onOff" + n)->isChecked());
        auto* addr = Find<QLineEdit>(dialog, "addr" + n);
        // The address shows in a two-character field with a leading space.
        EXPECT_EQ(addr->text(), " 0");
        EXPECT_FALSE(addr->isEnabled());
        EXPECT_EQ(addr->accessibleName(), "Addr " + QString::number(i + 1));
        EXPECT_EQ(Find<QLineEdit>(dialog, "contents" + n)->text(), "nonamed");
        EXPECT_EQ(Find<QLineEdit>(dialog, "register" + n)->text(), "0000");
        EXPECT_EQ(Find<QLineEdit>(dialog, "frLow" + n)->text(), "0");
        EXPECT_EQ(Find<QLineEdit>(dialog, "frHigh" + n)->text(), "1");
        EXPECT_EQ(Find<QLineEdit>(dialog, "dot" + n)->text(), "0");
        EXPECT_EQ(Find<QPushButton>(dialog, "colour" + n)->text(), QString::number(i + 1));
    }
    // Opening the dialog wrote its defaults back into the settings it was given: the 77 s and the
    // one channel are gone.
    EXPECT_EQ(settings.samplingSeconds, 5);
    EXPECT_EQ(settings.enabledCount, 0);
    // The check box enables its row's six edits.
    Find<QCheckBox>(dialog, "onOff3")->click();
    for (const char* name : {"addr3", "contents3", "register3", "frLow3", "frHigh3", "dot3"})
        EXPECT_TRUE(Find<QLineEdit>(dialog, name)->isEnabled()) << name;
    EXPECT_TRUE(dialog.SetupModified());
}

// With no row on, OK accepts at once: no message box, no file dialog, no run.
TEST_F(TrendSetDlgTest, OkWithEveryRowOffClosesWithoutAskingAndStartsNothing) {
    TrendSetDlg dialog(settings, dir.File("Trend"), dir.File("TGraph"), &mainWindow);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.RunRequested());
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_TRUE(requests.empty());
}

// Each case starts from a valid row 1 and spoils one field, so the message comes only from that
// field. Row index 1 is reported as "No #02".
TEST_F(TrendSetDlgTest, ARefusedEntryKeepsTheDialogOpenWithItsMessage) {
    struct Case {
        const char* field;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"sampling", "0", "Illega Sampling Time Set !\nSampling Time : 1~9999 sec"},
        {"frLow1", "abc", "Illegal FR-L Set ! No #02"},
        {"addr1", "0", "Illegal Address Set ! No #02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        recorder.Clear();
        TrendSetDlg dialog(settings, dir.File("Trend"), dir.File("TGraph"), &mainWindow);
        FillRow(dialog, 1, "2", "0001");
        Set(dialog, c.field, c.text);
        // Shown first, so that a refused accept can be seen by the dialog staying visible.
        dialog.show();
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(recorder.Boxes().size(), 1u);
        EXPECT_EQ(recorder.Summary()[0], QString("Data Set Error !|") + c.message);
        EXPECT_EQ(recorder.Boxes()[0].icon, MsgIcon::Error);
        EXPECT_EQ(settings.enabledCount, 0) << "nothing is stored";
        dialog.reject();
    }
}

// The two queued answers are taken in order: the first names the setup file, the second the
// recording.
TEST_F(TrendSetDlgTest, OkSavesTheChangedSetupAsksToRunAndNamesTheRecording) {
    const QString trd = Q(dir.File("kiln.TRD"));
    const QString grt = Q(dir.File("kiln.GRT"));
    fileAnswers = {trd, grt};
    TrendSetDlg dialog(settings, dir.File("Trend"), dir.File("TGraph"), &mainWindow);
    Set(dialog, "title", "Kiln");
    // Only the leading digits count: "12ab" is stored as 12.
    Set(dialog, "sampling", "12ab");
    FillRow(dialog, 0, "1", "0001");
    FillRow(dialog, 4, "3", "0300");
    Set(dialog, "frLow4", "0.000");
    // An unchecked row is not validated, so its zero address raises no error.
    Set(dialog, "addr7", "0");  // off: not checked
    chosenColour = QColor(255, 0, 0);
    Find<QPushButton>(dialog, "colour4")->click();
    ASSERT_EQ(initialColours.size(), 1u);
    // Row 4's colour starts as C0C0C0 before the chooser runs.
    EXPECT_EQ(initialColours[0], QColor(0xC0, 0xC0, 0xC0));

    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].title, "Save Trend Data File");
    EXPECT_EQ(requests[0].filter, "Register File (*.TRD)");
    EXPECT_EQ(requests[0].defaultSuffix, "TRD");
    EXPECT_EQ(requests[1].title, "Save Graph Data File");
    EXPECT_EQ(requests[1].filter, "Register File (*.GRT)");
    EXPECT_EQ(requests[1].defaultSuffix, "GRT");
    ASSERT_EQ(recorder.Summary().size(), 1u);
    EXPECT_EQ(recorder.Summary()[0], "Run Trending ?|Are You Sure to Run Trending ?");
    EXPECT_TRUE(dialog.RunRequested());
    EXPECT_EQ(dialog.RecordPath(), grt.toStdString());
    EXPECT_FALSE(dialog.SetupModified());

    EXPECT_EQ(settings.title, "Kiln");
    EXPECT_EQ(settings.samplingSeconds, 12);
    EXPECT_EQ(settings.enabledCount, 2);
    EXPECT_EQ(settings.registers[4], 300);
    // The row's dot position is 1, so "100.0" is stored as 1000.
    EXPECT_EQ(settings.frHigh[4], 1000);
    // Red (255, 0, 0) is stored with red in the low byte: 0x0000FF.
    EXPECT_EQ(settings.colours[4], 0x0000FFu);
    const auto saved = LoadTrendFile(trd.toStdString());
    ASSERT_TRUE(saved.has_value());
    // The settings reloaded from the saved TRD file encode the same as those stored in memory.
    EXPECT_EQ(EncodeTrendSettings(*saved), EncodeTrendSettings(settings));
}

// The first block cancels the setup save and answers No to the run question, so the recording is
// never asked for. The second block lets the run question take the recorder's default answer and
// cancels the recording, which runs the trend without a file.
TEST_F(TrendSetDlgTest, AnsweringNoOrCancellingTheRecordingDecideWhatRuns) {
    {
        TrendSetDlg dialog(settings, dir.File("Trend"), dir.File("TGraph"), &mainWindow);
        FillRow(dialog, 0, "1", "0001");
        recorder.QueueAnswer(ui::Answer::No);
        dialog.accept();  // the save dialog is cancelled (no answer queued)
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.RunRequested());
        ASSERT_EQ(requests.size(), 1u);  // the setup save only
    }
    requests.clear();
    {
        TrendSetDlg dialog(settings, dir.File("Trend"), dir.File("TGraph"), &mainWindow);
        FillRow(dialog, 0, "1", "0001");
        dialog.accept();  // Yes, then no recording named
        EXPECT_TRUE(dialog.RunRequested());
        EXPECT_TRUE(dialog.RecordPath().empty());
        EXPECT_EQ(requests.size(), 2u);
    }
}

TEST_F(TrendSetDlgTest, OpenFileLoadsAWholeFileAndIgnoresAShortOneAndSaveFailureIsTold) {
    // Address 9, register 42, range -50 to 50 with two decimal places, sampling 30.
    TrendSettings stored = SetupOf({{9, 42, -50, 50, 2}}, 30);
    stored.title = "Stored";
    ASSERT_TRUE(SaveTrendFile(dir.File("stored.TRD"), stored));
    // A file of 100 bytes is too short to be a setup, and loading it must change nothing and say
    // nothing.
    std::ofstream(dir.File("short.TRD"), std::ios::binary) << std::string(100, '\1');

    TrendSetDlg dialog(settings, dir.File("Trend"), dir.File("TGraph"), &mainWindow);
    Set(dialog, "title", "Typed");
    fileAnswers = {Q(dir.File("short.TRD"))};
    Find<QPushButton>(dialog, "Open File")->click();
    EXPECT_EQ(Find<QLineEdit>(dialog, "title")->text(), "Typed");
    EXPECT_TRUE(recorder.Boxes().empty());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Open Trend Data File");
    EXPECT_FALSE(requests[0].save);

    fileAnswers = {Q(dir.File("stored.TRD"))};
    Find<QPushButton>(dialog, "Open File")->click();
    EXPECT_EQ(Find<QLineEdit>(dialog, "title")->text(), "Stored");
    EXPECT_EQ(Find<QLineEdit>(dialog, "sampling")->text(), "30");
    EXPECT_TRUE(Find<QCheckBox>(dialog, "onOff0")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(dialog, "addr0")->text(), " 9");
    EXPECT_EQ(Find<QLineEdit>(dialog, "register0")->text(), "0042");
    // -50 with two decimal places is shown as "-0.50".
    EXPECT_EQ(Find<QLineEdit>(dialog, "frLow0")->text(), "-0.50");
    EXPECT_EQ(Find<QLineEdit>(dialog, "frHigh0")->text(), "0.50");
    // A setup just loaded from a file does not count as modified.
    EXPECT_FALSE(dialog.SetupModified());

    // Save File into a folder that does not exist.
    fileAnswers = {Q(dir.File("missing/x.TRD"))};
    // The parent folder is missing, so the save fails and a message is shown. The modified flag
    // stays as it was.
    Find<QPushButton>(dialog, "Save File")->click();
    ASSERT_EQ(recorder.Summary().size(), 1u);
    EXPECT_EQ(recorder.Summary()[0], "Trend File Save Failure!|Could Not Save On File !");
    EXPECT_FALSE(dialog.SetupModified());
    // A cancelled colour choice still counts as a change.
    chosenColour.reset();
    Find<QPushButton>(dialog, "colour2")->click();
    EXPECT_TRUE(dialog.SetupModified());
}

// ---- the trend window ----

class TrendWindowTest : public testing::Test {
  protected:
    // A zero transmit delay and a short receive wait keep each exchange on the memory line quick.
    void SetUp() override {
        settingsLine.TxDelay = 0;
        settingsLine.RxWait = 2;
        ASSERT_EQ(link.OpenCommPort(), 1);
    }

    // A session that has sampled `points` cycles of ten channels.
    std::unique_ptr<TrendSession> RunSession(int points, int screenWidth) {
        std::vector<ChannelSpec> ten;
        for (int i = 0; i < 10; ++i)
            ten.push_back({1 + i % 3, 1 + i, 0, 1000, 1});
        for (int i = 0; i < 10; ++i)
            words.Set(1 + i % 3, 1 + i, HexWord(100 + 80 * i));
        auto session = std::make_unique<TrendSession>(link, portLock, flags.Refs(), sink);
        session->endPause = 0ms;
        session->periodOverride = 1ms;
        EXPECT_TRUE(session->Prepare(SetupOf(ten, 3), ""));
        // The stop is requested from the repaint that brings the count to `points`. The window
        // test expects exactly that many points afterwards, 250 for 250.
        sink.onRepaint = [&, points] {
            if (sink.repaints == points)
                session->RequestStop();
        };
        EXPECT_TRUE(session->Start(screenWidth));
        EXPECT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }, 60s));
        session->Join();
        return session;
    }

    // Members are built in declaration order. The serial library must exist before WordLine
    // installs its responder on it and before the link takes a reference to it.
    sio::MemorySerialLibrary serial;
    WordLine words{serial};
    CommSettings settingsLine;
    RecordingMessageSink linkMessages;
    ControllerLink link{serial, settingsLine, linkMessages};
    TurnLock portLock;
    TestFlags flags;
    RecordingTrendSink sink;
    MessageRecorder recorder;
};

// Worked cases for W = 580. A line moves 2 (7 → 5, 1 → 0, 0 → 2, 578 → 579). A page moves 10, but
// only when a whole page fits: 9 stays 9 and 10 goes to 0; 570 stays and 5 goes to 15. Thumb
// positions are clamped to W − 1 (999 → 579), and the edges are 0 and W − 1.
TEST(TrendScroll, RequestsMoveTheScrollPositionWithinTheClientWidth) {
    const int W = 580;
    struct Case {
        TrendScroll request;
        int pos, thumb, expected;
    };
    const Case cases[] = {
        {TrendScroll::LineLeft, 0, 0, 0},
        {TrendScroll::LineLeft, 1, 0, 0},
        {TrendScroll::LineLeft, 7, 0, 5},
        {TrendScroll::LineRight, 0, 0, 2},
        {TrendScroll::LineRight, W - 2, 0, W - 1},
        {TrendScroll::LineRight, W - 1, 0, W - 1},
        {TrendScroll::PageLeft, 9, 0, 9},
        {TrendScroll::PageLeft, 10, 0, 0},
        {TrendScroll::PageRight, W - 10, 0, W - 10},
        {TrendScroll::PageRight, 5, 0, 15},
        {TrendScroll::ThumbTrack, 5, 300, 300},
        {TrendScroll::ThumbPosition, 5, 999, W - 1},
        {TrendScroll::LeftEdge, 40, 0, 0},
        {TrendScroll::RightEdge, 40, 0, W - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrendScrollPosition(c.request, c.pos, c.thumb, W), c.expected)
            << static_cast<int>(c.request) << " at " << c.pos;
}

// Sample n is drawn at x = 50 + n − scroll, which puts marks at 150 and 250. After PageRight the
// scroll value is 10, and the mark for sample 100 moves to x = 140.
TEST_F(TrendWindowTest, MarksEveryHundredSamplesMoveWithTheScrollPosition) {
    auto session = RunSession(250, 640);
    ASSERT_EQ(session->Points().Count(), 250u);
    QWidget owner;
    const LayoutValues layout = LayoutForScreenWidth(640);
    TrendWindow window(*session, layout, flags.multidropActive, &owner);
    EXPECT_EQ(window.objectName(), "Trend");
    EXPECT_EQ(window.windowTitle(), "Trend : Oven line");
    // The window's object names are checked, as well as its title, built from the setup title
    // "Oven line".
    EXPECT_EQ(window.menuBar()->objectName(), "TK21CTREND");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Tall enough for the plot, its marks (to B + 30 + text) and the title (B + 50).
    EXPECT_GE(window.Plot()->height(), layout.plotHeight + 62);

    auto grey = [](const QImage& image, int x, int y) {
        return image.pixelColor(x, y) == QColor(0xC0, 0xC0, 0xC0);
    };
    QImage image = window.Plot()->grab().toImage();
    // Grey vertical mark lines at samples 100 and 200 (x = 150, 250), none at sample 0,
    // seen above the 100 % line where no channel line runs.
    EXPECT_TRUE(grey(image, 150, 45));
    EXPECT_TRUE(grey(image, 250, 45));
    EXPECT_FALSE(grey(image, 200, 45));
    EXPECT_FALSE(grey(image, 350, 45));

    window.Scroll(TrendScroll::PageRight);
    EXPECT_EQ(window.ScrollBar()->value(), 10);
    image = window.Plot()->grab().toImage();
    EXPECT_TRUE(grey(image, 140, 45));
    EXPECT_FALSE(grey(image, 150, 45));
}

TEST_F(TrendWindowTest, InformationShowsTheSetupAndIgnoreBesideMultidrop) {
    auto session = RunSession(3, 800);
    QWidget owner;
    TrendWindow window(*session, LayoutForScreenWidth(800), flags.multidropActive, &owner);
    // The dialog takes the multidrop state as its own argument. When it is set, the sampling field
    // shows "Ignore" instead of the sampling time.
    for (int multidrop : {0, 1}) {
        flags.multidropActive = multidrop;
        TrendInfoDlg info(*session, multidrop != 0, &window);
        EXPECT_EQ(info.objectName(), "TrendInfo");
        EXPECT_EQ(info.windowTitle(), "Trend Information");
        EXPECT_EQ(info.findChild<QLineEdit*>("sampling")->text(), multidrop ? "Ignore" : "3");
        EXPECT_EQ(info.findChild<QLineEdit*>("title")->text(), "Oven line");
        // Channel 1 is on address 1 + 1 % 3 = 2, shown with two digits. Register 10 is shown with
        // four, and channel 0's high end of 1000 with one decimal place appears as "100.0 " with a
        // trailing space.
        EXPECT_EQ(info.findChild<QLineEdit*>("addr1")->text(), "02");
        EXPECT_EQ(info.findChild<QLineEdit*>("register9")->text(), "0010");
        EXPECT_EQ(info.findChild<QLineEdit*>("frHigh0")->text(), "100.0 ");
        EXPECT_EQ(info.findChild<QLineEdit*>("contents2")->text(), "CH3");
        // Escape and the close box do not close it; OK does.
        info.show();
        info.reject();
        EXPECT_TRUE(info.isVisible());
        info.findChild<QPushButton*>("OK")->click();
        EXPECT_FALSE(info.isVisible());
    }
}

// Sampling is 9999 s, so the session sits in its interval after the first sample. The window is
// made with new under `owner`, and the QPointer tells when it has been destroyed.
TEST_F(TrendWindowTest, ClosingAsksAndStopsARunningTrend) {
    std::vector<ChannelSpec> one = {{1, 1}};
    auto session = std::make_unique<TrendSession>(link, portLock, flags.Refs(), sink);
    session->endPause = 0ms;
    ScratchDir dir;
    const std::string path = dir.File("w.GRT");
    ASSERT_TRUE(session->Prepare(SetupOf(one, 9999), path));
    ASSERT_TRUE(session->Start(640));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.repaints >= 1; }));
    QWidget owner;
    auto* window =
        new TrendWindow(*session, LayoutForScreenWidth(640), flags.multidropActive, &owner);
    int stops = 0;
    QObject::connect(window, &TrendWindow::StopRequested, [&] { ++stops; });
    QPointer<TrendWindow> alive(window);
    window->show();

    // Answering No leaves both the window and the trend alive.
    recorder.QueueAnswer(ui::Answer::No);
    window->close();
    EXPECT_TRUE(alive);
    EXPECT_TRUE(session->Running());
    recorder.QueueAnswer(ui::Answer::Yes);
    window->close();
    ASSERT_EQ(recorder.Summary().size(), 2u);
    EXPECT_EQ(recorder.Summary()[1], "Trending Information|Are You Sure to Stop Trending ?");
    // The Yes answer both emits StopRequested once and ends the session, because nothing connected
    // here stops it.
    EXPECT_EQ(stops, 1);
    ASSERT_TRUE(sink.WaitFor([&] { return sink.ended == 1; }, 5s));
    ASSERT_TRUE(SpinUntil([&] { return alive.isNull(); }));
    // The window's end closed the recording.
    RecordingMessageSink viewer;
    EXPECT_TRUE(ReadGraphSummary(path, GraphKind::Trend, viewer).has_value());
}

// ---- trending from the main window ----

class TrendMainWindowTest : public testing::Test {
  protected:
    // The raw pointer is taken before ownership of the memory line moves into MainWindow. The hook
    // names only the recording and cancels the setup save.
    void SetUp() override {
        SetStartupDir(dir.Path().string());
        auto memory = std::make_unique<sio::MemorySerialLibrary>();
        serial = memory.get();
        words = std::make_unique<WordLine>(*serial);
        MainWindow::Options options;
        options.serial = std::move(memory);
        options.screenWidth = 1024;
        window = std::make_unique<MainWindow>(std::move(options));
        window->State().settings.TxDelay = 0;
        window->State().settings.RxWait = 2;
        window->show();
        TrendSetDlg::SetFileHook([this](const TrendSetDlg::FileRequest& r) {
            return r.title == "Save Graph Data File" ? Q(recordPath) : QString();
        });
    }
    // The main window goes first, while the static hook can still be called, and only then is the
    // hook cleared.
    void TearDown() override {
        window.reset();
        TrendSetDlg::SetFileHook({});
    }

    bool Enabled(MenuItem item) { return window->Action(item)->isEnabled(); }

    // Run Trend with one channel at address 1, sampling 1 s, answered Yes.
    void RunTrendFromMenu() {
        ModalScript script;
        script.On("TrendSetDlg", [](QWidget* d) {
            d->findChild<QLineEdit*>("sampling")->setText("1");
            d->findChild<QCheckBox*>("onOff0")->click();
            d->findChild<QLineEdit*>("addr0")->setText("1");
            d->findChild<QLineEdit*>("register0")->setText("0001");
            ModalScript::ClickLater(d, "OK");
        });
        window->Action(MenuItem::RunTrend)->trigger();
        EXPECT_TRUE(script.Finished());
    }

    ScratchDir dir;
    sio::MemorySerialLibrary* serial = nullptr;
    std::unique_ptr<WordLine> words;
    std::unique_ptr<MainWindow> window;
    MessageRecorder recorder;
    // Initialised from `dir`, which is declared above and so already built. The file goes in the
    // TGraph folder.
    std::string recordPath = dir.File("TGraph/run.GRT");
};

TEST_F(TrendMainWindowTest, RunTrendOpensTheWindowAndStopTrendEndsItAndClosesTheRecording) {
    EXPECT_TRUE(Enabled(MenuItem::RunTrend));
    RunTrendFromMenu();
    ASSERT_TRUE(SpinUntil([&] { return window->TrendWin() != nullptr; }));
    TrendWindow* trendWindow = window->TrendWin();
    EXPECT_EQ(trendWindow->windowTitle(), "Trend : Untitled");
    EXPECT_TRUE(trendWindow->isVisible());
    // While trending, Run Trend and Up Load are off and Stop Trend is on.
    EXPECT_FALSE(Enabled(MenuItem::RunTrend));
    EXPECT_TRUE(Enabled(MenuItem::StopTrend));
    EXPECT_FALSE(Enabled(MenuItem::UpLoad));
    EXPECT_EQ(window->WaitDialog(), nullptr);
    ASSERT_TRUE(SpinUntil([&] { return window->Trend()->Points().Count() >= 2; }));
    EXPECT_EQ(window->State().flags.GraphFileOpen, 1);
    EXPECT_EQ(window->State().activity.Running(), std::vector<std::string>{"Trend"})
        << "the status bar names the trend";

    window->Action(MenuItem::StopTrend)->trigger();
    // Stop Trend shows the wait dialog at once; it goes away when the session has ended.
    ASSERT_NE(window->WaitDialog(), nullptr);
    EXPECT_EQ(window->WaitDialog()->Reason(), "Trending will be Stopped !");
    ASSERT_TRUE(SpinUntil([&] { return window->WaitDialog() == nullptr; }));
    EXPECT_TRUE(Enabled(MenuItem::RunTrend));
    EXPECT_FALSE(Enabled(MenuItem::StopTrend));
    EXPECT_TRUE(Enabled(MenuItem::UpLoad));
    EXPECT_EQ(window->State().flags.GraphFileOpen, 0);
    EXPECT_TRUE(window->State().activity.Running().empty());
    RecordingMessageSink viewer;
    const auto summary = ReadGraphSummary(recordPath, GraphKind::Trend, viewer);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->trend.channelCount, 1);
    // The recording was closed at the stop, so its summary can be read and holds the two samples
    // or more waited for earlier.
    EXPECT_GE(summary->sampleCount, 2);

    // The window stays with the finished trend; closing it now shows no wait box.
    recorder.Clear();
    QPointer<TrendWindow> alive(trendWindow);
    trendWindow->close();
    // Closing the finished window still asks the stop question, but no wait box appears because no
    // trend is running.
    ASSERT_TRUE(SpinUntil([&] { return alive.isNull(); }));
    EXPECT_EQ(window->WaitDialog(), nullptr);
    EXPECT_EQ(recorder.Summary(),
              std::vector<QString>{"Trending Information|Are You Sure to Stop Trending ?"});
}

// Two answers are queued in order: Yes to the run question, then No to the multidrop warning. No
// should leave no window, no starting flag and no recording file.
TEST_F(TrendMainWindowTest, BesideMultidropTheStartAsksFirstAndNoEndsIt) {
    window->State().flags.MultidropActive = 1;
    recorder.QueueAnswer(ui::Answer::Yes);  // Run Trending ?
    recorder.QueueAnswer(ui::Answer::No);   // Detect Run Monitoring !
    RunTrendFromMenu();
    QCoreApplication::processEvents();
    const auto summary = recorder.Summary();
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_EQ(summary[1],
              "Detect Run Monitoring !|Assigned Sampling Time will be Ignored !\n\n"
              "Are You Sure to Run Trending ?");
    EXPECT_EQ(window->TrendWin(), nullptr);
    EXPECT_EQ(window->State().flags.TrendStarting, 0);
    EXPECT_FALSE(FileSize(recordPath).has_value());
    // The multidrop flag is put back before TearDown destroys the window.
    window->State().flags.MultidropActive = 0;
}

// Destroying the main window while a trend runs must end within 3 s. It must also leave the
// recording's header with its in-use field cleared.
TEST_F(TrendMainWindowTest, ExitWhileTrendingStopsPromptlyAndLeavesNoHeaderInUse) {
    RunTrendFromMenu();
    ASSERT_TRUE(SpinUntil([&] { return window->TrendWin() != nullptr; }));
    ASSERT_TRUE(SpinUntil([&] { return window->Trend()->Points().Count() >= 1; }));
    const auto start = std::chrono::steady_clock::now();
    window.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    const auto header = ReadFileBytes(GraphHeaderPath(recordPath, GraphKind::Trend));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(DecodeTrendGraphHeader(header->data(), header->size()).inUse, 0);
}

}  // namespace
