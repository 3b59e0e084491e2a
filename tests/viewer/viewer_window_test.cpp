/*
 * Tests of the viewer window, its settings dialog, the scroll tool and printing, each built on the
 * Viewer fixture, which supplies a window, a scratch folder and helpers that write single and
 * trend recordings. A test opens a recording through v.Open, then checks the document the window
 * holds (Total, Range, Points, Channels), the window title and which menu actions are enabled.
 * MessageRecorder collects every message box as "title|text" and can queue answers to questions.
 * Settings dialogs are built over a const_cast of the document, because accepting them writes into
 * it. Printing is sent to a PDF through SetPrinterChooser.
 */
#include "viewer/viewer_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <random>

#include "base/files.h"
#include "graphdata/graph_file.h"
#include "graphdata/graph_fixtures.h"
#include "support/message_recorder.h"
#include "viewer/graph_settings_dialog.h"
#include "viewer/scroll_tool.h"
#include "viewer/viewer_fixture.h"

namespace {

// Before any recording is opened, Print, Settings and Scroll Tool are disabled, and the SGRAPH and
// TGRAPH folders already exist under the scratch folder.
TEST(ViewerWindow, StartsEmptyWithGreyItemsAndCreatesTheRecordingFolders) {
    Viewer v;
    EXPECT_EQ(v.window->windowTitle(), "TK Graph Viewer");
    EXPECT_FALSE(v.window->PrintAction()->isEnabled());
    EXPECT_FALSE(v.window->SettingsAction()->isEnabled());
    EXPECT_FALSE(v.window->ScrollToolAction()->isEnabled());
    EXPECT_TRUE(std::filesystem::is_directory(v.dir.Path() / "SGRAPH"));
    EXPECT_TRUE(std::filesystem::is_directory(v.dir.Path() / "TGRAPH"));
}

TEST(ViewerWindow, OpeningARecordingShowsItsSpanCountAndFirstView) {
    Viewer v;
    MessageRecorder recorder;
    // The fixture's single recording has two channels, and its samples lie one second apart, so
    // three samples span 10:00:00 to 10:00:02.
    v.Open(v.Single("run", 3), GraphKind::Single);
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_EQ(v.window->windowTitle(), "TK Graph Viewer : run.GRS");
    EXPECT_TRUE(v.window->PrintAction()->isEnabled());
    EXPECT_TRUE(v.window->SettingsAction()->isEnabled());
    EXPECT_TRUE(v.window->ScrollToolAction()->isChecked());
    // With fewer samples than fit on one screen, the view covers all of them: end and count both
    // equal the total of 3.
    EXPECT_EQ(v.Doc().Total(), 3);
    EXPECT_EQ(v.Doc().Range().end, 3);
    EXPECT_EQ(v.Doc().Range().count, 3);
    EXPECT_EQ(v.Doc().Points().Count(), 3u);
    EXPECT_EQ(v.Doc().ChannelCount(), 2);
    EXPECT_EQ(v.Doc().Channels()[1].tag, "SV");
    EXPECT_EQ(v.Doc().Channels()[1].address, 7) << "the header's one address for every channel";
    ASSERT_NE(v.window->ScrollToolWindow(), nullptr);
    // The scroll bar's maximum follows the recording's total, which is 3 here.
    EXPECT_EQ(v.window->ScrollToolWindow()->Bar()->maximum(), 3);

    // Doc() returns a const reference, but the dialog needs a mutable document so that accept can
    // write the settings back.
    GraphSettingsDialog dialog(const_cast<ViewerDocument&>(v.Doc()), v.window.get());
    EXPECT_EQ(dialog.objectName(), "SMoniGraphDlg");
    EXPECT_EQ(dialog.findChild<QLabel*>("term")->text(),
              "2026-03-01, 10:00:00 ~ 2026-03-01, 10:00:02");
    // A scale of 100.0 is shown with one decimal place; the register label is padded to four
    // digits, as in "0300".
    EXPECT_EQ(dialog.findChild<QLineEdit*>("frHigh0")->text(), "100.0");
    EXPECT_EQ(dialog.findChild<QLabel*>("unit0")->text(), QString::fromUtf8("℃"));
    EXPECT_EQ(dialog.findChild<QLabel*>("register1")->text(), "0300");
    // Channel 2 lies past the two channels of this recording, so its field is disabled.
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("contents2")->isEnabled());

    // A long trend recording fills one screen; the settings switch to the trend dialog.
    v.Open(v.Trend("line", 1000), GraphKind::Trend);
    EXPECT_EQ(v.window->windowTitle(), "TK Graph Viewer : line.GRT");
    // At 1000 samples the trend recording is longer than one screen, so the view stops at 701
    // points: end 701 and 701 points.
    EXPECT_EQ(v.Doc().Range().end, 701);
    EXPECT_EQ(v.Doc().Points().Count(), 701u);
    EXPECT_EQ(v.Doc().Channels()[9].address, 10);
    GraphSettingsDialog trend(const_cast<ViewerDocument&>(v.Doc()), v.window.get());
    EXPECT_EQ(trend.objectName(), "TrendGraphDlg");
    // The trend dialog writes the term with no spaces around "~", unlike the single dialog; 999
    // one-second steps after 10:00:00 give 10:16:39.
    EXPECT_EQ(trend.findChild<QLabel*>("term")->text(),
              "2026-03-01, 10:00:00~2026-03-01, 10:16:39");
}

// The header's first word is its in-use flag, and SingleHeader(1) sets it. With no lock held on
// the file, the viewer asks before it opens; answering No refuses the open, and a second box
// follows.
TEST(ViewerWindow, RecordingNotClosedOpensAfterTheQuestionAndOnlyThen) {
    // Left by a program that ended while recording: header in use, nobody holds the file.
    const QString kQuestion = QString("%1|%2").arg(kNotClosedTitle, kNotClosedText);
    const QString kCouldNot = "File Open Error!|Could Not Read File !";
    Viewer v;
    WriteBytes(v.File("crashed.hds"), fixtures::SingleHeader(1));
    WriteBytes(v.File("crashed.GRS"), fixtures::Samples(4));
    {
        MessageRecorder recorder;
        recorder.QueueAnswer(ui::Answer::No);
        v.Open(v.File("crashed.GRS"), GraphKind::Single);
        EXPECT_EQ(recorder.Summary(), (std::vector<QString>{kQuestion, kCouldNot}));
        EXPECT_FALSE(v.Doc().Loaded());
    }
    {
        MessageRecorder recorder;
        // The recorder queues no answer here, so the question is answered Yes and the four samples
        // load.
        v.Open(v.File("crashed.GRS"), GraphKind::Single);  // answered Yes
        EXPECT_EQ(recorder.Summary(), std::vector<QString>{kQuestion});
        EXPECT_TRUE(v.Doc().Loaded());
        EXPECT_EQ(v.Doc().Total(), 4);
    }
    // Byte 0 is still 1, so opening after a Yes leaves the in-use flag set on disk.
    EXPECT_EQ(ReadFileBytes(v.File("crashed.hds"))->at(0), 1) << "the file is left as it is";
}

TEST(ViewerWindow, RefusedOrCancelledOpenKeepsTheLoadedRecording) {
    const QString kCouldNot = "File Open Error!|Could Not Read File !";
    // A sample record is 60 bytes, so 61 bytes is not a whole number of records.
    Bytes odd = fixtures::Samples(1);
    odd.push_back(0);
    struct Case {
        const char* why;
        const char* name;
        // Each refused case ends with the same "Could Not Read File" box after its own box. Only
        // the header-missing case has no box of its own.
        Bytes header;  // empty: no header file
        Bytes samples;
        std::vector<QString> boxes;
    } cases[] = {
        {"header missing", "a", {}, fixtures::Samples(2), {kCouldNot}},
        {"in use",
         "b",
         fixtures::SingleHeader(1),
         fixtures::Samples(2),
         {"Could Not Read File !|Selected File is Currently Used or\nInvalid File Type !",
          kCouldNot}},
        {"61 bytes",
         "c",
         fixtures::SingleHeader(),
         odd,
         {"File Open Error !|Selected File is not Form of Single Monitoring !\nCould Not Read "
          "File !",
          kCouldNot}},
    };
    // One window serves every case, so each refusal must leave the previously loaded recording
    // untouched.
    Viewer v;
    {
        // Refused while nothing is open: the items stay grey and the title plain.
        WriteBytes(v.File("first.hds"), fixtures::SingleHeader(1));
        WriteBytes(v.File("first.GRS"), fixtures::Samples(2));
        // While the lock is held, an in-use header belongs to a live recording. That is refused
        // outright, not asked about.
        RecordingLock liveWriter;  // the recording is being written right now
        ASSERT_TRUE(liveWriter.Acquire(v.File("first.GRS")));
        MessageRecorder recorder;
        v.Open(v.File("first.GRS"), GraphKind::Single);
        EXPECT_EQ(recorder.Boxes().size(), 2u);
        EXPECT_FALSE(v.Doc().Loaded());
        EXPECT_FALSE(v.window->PrintAction()->isEnabled());
        EXPECT_FALSE(v.window->SettingsAction()->isEnabled());
        EXPECT_FALSE(v.window->ScrollToolAction()->isEnabled());
        // A refusal with nothing loaded creates no scroll tool, and the title keeps no file name.
        EXPECT_EQ(v.window->ScrollToolWindow(), nullptr);
        EXPECT_EQ(v.window->windowTitle(), "TK Graph Viewer");
    }
    v.Open(v.Single("good", 5), GraphKind::Single);
    const std::string good = v.Doc().Path();
    // Settings changed by the user must survive a refused open.
    auto& doc = const_cast<ViewerDocument&>(v.Doc());
    // User settings are applied before the refusals: a new title, read gap 2, scale 0..500 and
    // channel 1 hidden. The checks in the loop then prove that a refused open discards none of
    // them.
    ViewerSettings settings;
    settings.title = "kept";
    settings.gapFactor = 2;
    for (std::size_t i = 0; i < 2; ++i) {
        settings.shown[i] = true;
        settings.frLow[i] = 0;
        settings.frHigh[i] = 500;
        settings.colours[i] = doc.Channels()[i].colour;
    }
    settings.shown[1] = false;
    SilentMessageSink silent;
    doc.ApplySettings(settings, silent);
    // The point count is kept so the loop can show that a refusal does not reload the view.
    const std::size_t points = doc.Points().Count();
    for (const Case& c : cases) {
        const std::string base = v.File(c.name);
        if (!c.header.empty())
            WriteBytes(base + ".hds", c.header);
        WriteBytes(base + ".GRS", c.samples);
        RecordingLock liveWriter;  // an "in use" header is then a live recording
        // Acquire is not checked here. Locking the file only matters for the "in use" case, whose
        // header has the flag set.
        liveWriter.Acquire(base + ".GRS");
        MessageRecorder recorder;
        v.Open(base + ".GRS", GraphKind::Single);
        EXPECT_EQ(recorder.Summary(), c.boxes) << c.why;
        EXPECT_EQ(v.Doc().Path(), good) << c.why;
        EXPECT_EQ(v.Doc().Total(), 5) << c.why;
        EXPECT_EQ(v.Doc().Points().Count(), points) << c.why;
        EXPECT_EQ(v.window->windowTitle(), "TK Graph Viewer : good.GRS") << c.why;
        EXPECT_EQ(v.Doc().Title(), "kept") << c.why;
        EXPECT_EQ(v.Doc().Range().gap, 2) << c.why;
        EXPECT_EQ(v.Doc().Channels()[0].frHigh, 500) << c.why;
        EXPECT_FALSE(v.Doc().Channels()[1].shown) << c.why;
    }
    MessageRecorder recorder;
    // An empty path is what the fixture passes for a cancelled file dialog: no box appears, and
    // the single recording stays loaded.
    v.Open("", GraphKind::Trend);  // the user cancels the open dialog
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_EQ(v.Doc().Path(), good);
    EXPECT_EQ(v.Doc().Kind(), GraphKind::Single);
}

TEST(ViewerWindow, OddNamesAndEmptyRecordingsOpen) {
    Viewer v;
    MessageRecorder recorder;
    // No four-character extension: four characters are cut all the same.
    WriteBytes(v.File("AB.hds"), fixtures::SingleHeader());
    // "ABCDEF" minus its last four characters is "AB", so the header read is AB.hds.
    WriteBytes(v.File("ABCDEF"), fixtures::Samples(4));
    v.Open(v.File("ABCDEF"), GraphKind::Single);
    EXPECT_EQ(v.window->windowTitle(), "TK Graph Viewer : ABCDEF");
    EXPECT_EQ(v.Doc().Total(), 4);

    v.Open(v.Trend("empty", 0), GraphKind::Trend);
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_EQ(v.Doc().Total(), 0);
    EXPECT_TRUE(v.Doc().Points().Empty());
    GraphSettingsDialog dialog(const_cast<ViewerDocument&>(v.Doc()), v.window.get());
    // With no samples, the date and time of both ends are empty, leaving only the separators.
    EXPECT_EQ(dialog.findChild<QLabel*>("term")->text(), ", ~, ");
    // Display Whole Data over no samples gives an empty plot.
    dialog.findChild<QCheckBox*>("wholeData")->setChecked(true);
    // Whole-data over zero samples raises no box and leaves a view of zero points.
    dialog.accept();
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_EQ(v.Doc().Range().count, 0);
    v.window->Canvas()->grab();  // paints without points
}

TEST(ViewerWindow, ArbitraryBytesNeverBreakTheViewer) {
    // Headers and samples of random bytes, with only inUse cleared and the channel count
    // kept within the arrays (other counts are refused): opening, drawing, the settings
    // dialog and Display Whole Data must cope with whatever the other fields hold.
    std::mt19937 random(1234);
    // The generator is seeded with a fixed value, so every run feeds the same bytes.
    const auto fill = [&](Bytes& b) {
        for (auto& byte : b)
            byte = std::uint8_t(random());
    };
    Viewer v;
    for (int round = 0; round < 20; ++round) {
        const bool single = round % 2 == 0;
        // 276 bytes is the size of a single header and 448 the size of a trend header.
        Bytes header(single ? 276 : 448);
        fill(header);
        // Offset 0 holds the in-use flag, cleared so that no question appears. Offset 4 holds the
        // channel count, limited to 0..5 for single and 0..10 for trend.
        PutI32LE(header.data(), 0);
        PutI32LE(header.data() + 4, std::int32_t(random() % (single ? 6 : 11)));
        // Between 0 and 39 whole 60-byte records, so the sample file always has a valid length.
        Bytes samples(60 * (random() % 40));
        fill(samples);
        const std::string base = v.File("fuzz");
        WriteBytes(base + (single ? ".hds" : ".hdt"), header);
        // The extension ".GRX" is cut like any other four characters, so the header is read from
        // fuzz.hds or fuzz.hdt.
        WriteBytes(base + ".GRX", samples);
        MessageRecorder recorder;
        v.Open(base + ".GRX", single ? GraphKind::Single : GraphKind::Trend);
        ASSERT_TRUE(recorder.Boxes().empty()) << round;
        v.window->Canvas()->grab();
        GraphSettingsDialog dialog(const_cast<ViewerDocument&>(v.Doc()), v.window.get());
        dialog.grab();
        dialog.findChild<QCheckBox*>("wholeData")->setChecked(true);
        // Random scales could fail the dialog's checks. Every channel is set to 0..1 so that
        // accept goes through and actually runs whole-data.
        for (int i = 0; i < v.Doc().ChannelCount(); ++i) {
            dialog.findChild<QLineEdit*>(QString("frLow%1").arg(i))->setText("0");
            dialog.findChild<QLineEdit*>(QString("frHigh%1").arg(i))->setText("1");
        }
        dialog.accept();
        EXPECT_TRUE(recorder.Boxes().empty()) << round;
        // Whatever gap whole-data chooses, the view never holds more than one screen of 701
        // points.
        EXPECT_LE(v.Doc().Points().Count(), 701u);
        v.window->Canvas()->grab();
    }
}

TEST(GraphSettingsDialog, RefusesBadEntriesAndKeepsTheDialogOpen) {
    struct Case {
        const char* why;
        GraphKind kind;
        const char* field;
        const char* text;
        QString box;
    } cases[] = {
        {"FR-L of letters", GraphKind::Single, "frLow0", "abc",
         "Data Set Error !|PV 0% Input Error !"},
        {"FR-H of letters", GraphKind::Single, "frHigh1", "x",
         "Data Set Error !|SV 100% Input Error !"},
        {"FR-L equal to FR-H", GraphKind::Single, "frLow1", "100.0",
         QString::fromUtf8("Data Set Error !|SV Input Error !\n\n0%측 < 100%측")},
        {"hidden channel is still checked", GraphKind::Single, "frLow1", "200",
         QString::fromUtf8("Data Set Error !|SV Input Error !\n\n0%측 < 100%측")},
        {"read gap 0", GraphKind::Single, "gapFactor", "0",
         "Data Set Error !|Read Gap is must greater than 1 !"},
        {"read gap of letters, trend", GraphKind::Trend, "gapFactor", "ab",
         "Data Set Error  !|Read Gap is must greater than 1 !"},
        {"trend FR-H below FR-L", GraphKind::Trend, "frHigh9", "-200",
         QString::fromUtf8("Data Set Error !|CH10 Input Error !\n\n0%측 < 100%측")},
    };
    // A fresh viewer per case ensures no earlier case's settings remain.
    for (const Case& c : cases) {
        Viewer v;
        if (c.kind == GraphKind::Single)
            v.Open(v.Single("s", 50), c.kind);
        else
            v.Open(v.Trend("t", 50), c.kind);
        auto& doc = const_cast<ViewerDocument&>(v.Doc());
        const ViewRange before = doc.Range();
        GraphSettingsDialog dialog(doc, v.window.get());
        dialog.show();
        // The hidden case unchecks channel 1 and then sets its FR-L to 200, above its FR-H of
        // 100.0; the range check still applies to a hidden channel.
        if (std::string(c.why).find("hidden") != std::string::npos)
            dialog.findChild<QCheckBox*>("onOff1")->setChecked(false);
        dialog.findChild<QLineEdit*>(c.field)->setText(c.text);
        // The title is changed in every case; if it later differs from "changed", nothing in the
        // dialog was applied.
        dialog.findChild<QLineEdit*>("title")->setText("changed");
        MessageRecorder recorder;
        dialog.accept();
        EXPECT_EQ(recorder.Summary(), std::vector<QString>{c.box}) << c.why;
        EXPECT_TRUE(dialog.isVisible()) << c.why;
        // A refused accept keeps the dialog visible with result Rejected. The bad text stays in
        // its field for the user to correct.
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.why;
        EXPECT_NE(doc.Title(), "changed") << c.why << ": nothing applied";
        EXPECT_EQ(doc.Range().gap, before.gap) << c.why;
        EXPECT_EQ(dialog.findChild<QLineEdit*>(c.field)->text(), c.text) << c.why;
    }
}

TEST(GraphSettingsDialog, OkAppliesScalesColoursTitleShownFlagsAndReadGap) {
    Viewer v;
    v.Open(v.Single("s", 2000), GraphKind::Single);
    auto& doc = const_cast<ViewerDocument&>(v.Doc());
    // The chooser is replaced so that clicking colour1 needs no colour dialog. It is reset to
    // empty straight after, so that later tests do not see it.
    GraphSettingsDialog::SetColourChooser(
        [](const QColor&, QWidget*) { return std::optional<QColor>(QColor(0x12, 0x34, 0x56)); });
    GraphSettingsDialog dialog(doc, v.window.get());
    dialog.findChild<QPushButton*>("colour1")->click();
    GraphSettingsDialog::SetColourChooser({});
    dialog.findChild<QCheckBox*>("onOff0")->setChecked(false);
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("frLow0")->isEnabled());
    dialog.findChild<QLineEdit*>("frLow1")->setText("0");
    dialog.findChild<QLineEdit*>("frHigh1")->setText("50");
    dialog.findChild<QLineEdit*>("title")->setText(QString::fromUtf8("시험 A"));
    auto* factor = dialog.findChild<QLineEdit*>("gapFactor");
    // setModified and the emitted editingFinished reproduce the user finishing an edit, which is
    // when the dialog refreshes its gap result label.
    factor->setText("3");
    factor->setModified(true);
    emit factor->editingFinished();
    EXPECT_EQ(dialog.findChild<QLabel*>("gapResult")->text(), "15");
    MessageRecorder recorder;
    dialog.accept();
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(doc.Channels()[0].shown);
    EXPECT_TRUE(doc.Channels()[1].shown);
    // The chosen colour 0x12, 0x34, 0x56 is stored with red in the low byte, giving 0x563412.
    EXPECT_EQ(doc.Channels()[1].colour, 0x563412u);
    // Entered with one decimal place, 50 is stored as 500.
    EXPECT_EQ(doc.Channels()[1].frHigh, 500);
    EXPECT_EQ(doc.Title(), "시험 A");
    EXPECT_EQ(doc.Range().gap, 3);
    // The end is the smaller of T and S + M × G. T is 2000, and 0 + 701 × 3 is 2103, so it is
    // 2000.
    EXPECT_EQ(doc.Range().end, 2000) << "the smaller of T and S + M x G";
    const auto points = doc.Points().Snapshot();
    // Samples 0, 3, …, 1995 make 1995 / 3 + 1 = 666 points.
    ASSERT_EQ(points.size(), 666u) << "samples 0, 3, ..., 1995";
    // Sample 3 carries 31 in channel 1: 3.1 of 50.0 on the 400-pixel plot.
    EXPECT_EQ(points[1].y[1], 450 - int(400 * 6.2f / 100));
}

TEST(GraphSettingsDialog, DisplayWholeDataSqueezesTheRecordingIntoOneScreen) {
    Viewer v;
    v.Open(v.Trend("t", 1000), GraphKind::Trend);
    auto& doc = const_cast<ViewerDocument&>(v.Doc());
    GraphSettingsDialog dialog(doc, v.window.get());
    auto* whole = dialog.findChild<QCheckBox*>("wholeData");
    whole->setChecked(true);
    // With whole-data checked the gap is computed, so its field is disabled.
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("gapFactor")->isEnabled());
    dialog.accept();
    // 1000 samples cannot fit in 701 points with a gap of 1. Gap 2 gives end 0 + 701 × 2 = 1402,
    // and 1000 / 2 = 500 points.
    EXPECT_EQ(doc.Range().gap, 2);  // 1000 samples over 701 points
    EXPECT_EQ(doc.Range().end, 1402);
    EXPECT_EQ(doc.Points().Count(), 500u);
    // The last point is sample 998, taken 998 seconds after 10:00:00.
    EXPECT_EQ(doc.Points().Snapshot().back().time, "10:16:38");  // sample 998
}

TEST(GraphSettingsDialog, ALongWholeDataGapSurvivesTurningWholeDataOff) {
    Viewer v;
    // 800,000 samples (a sparse file: only the size matters here) give a gap of four digits.
    const std::string path = v.Single("long", 0);
    // A 60-byte record per sample makes 48,000,000 bytes. 800,000 / 701 is over 1141, so the
    // computed gap has at least four digits.
    std::filesystem::resize_file(path, 800000u * 60u);
    v.Open(path, GraphKind::Single);
    auto& doc = const_cast<ViewerDocument&>(v.Doc());
    {
        GraphSettingsDialog dialog(doc, v.window.get());
        dialog.findChild<QCheckBox*>("wholeData")->setChecked(true);
        dialog.accept();
    }
    const int gap = doc.Range().gap;
    ASSERT_GT(gap, 999);
    GraphSettingsDialog dialog(doc, v.window.get());
    // The reopened dialog shows every digit of the gap. Turning whole-data off then accepts that
    // value without a box and keeps it.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("gapFactor")->text(), QString::number(gap));
    dialog.findChild<QCheckBox*>("wholeData")->setChecked(false);
    MessageRecorder recorder;
    dialog.accept();
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_EQ(doc.Range().gap, gap);
}

TEST(ScrollTool, BarRequestsMoveTheViewAndTheBox) {
    Viewer v;
    v.Open(v.Single("s", 1000), GraphKind::Single);
    ScrollTool* tool = v.window->ScrollToolWindow();
    ASSERT_NE(tool, nullptr);
    QScrollBar* bar = tool->Bar();
    // On 1000 samples, a single step moves the view one sample, so its first point is one second
    // later.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(v.Doc().Range().first, 1);
    EXPECT_EQ(bar->value(), 1);
    EXPECT_EQ(v.Doc().Points().Snapshot().front().time, "10:00:01");
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    // 1000 - 701 = 299 is the last start that still fills a screen.
    EXPECT_EQ(v.Doc().Range().first, 299);
    EXPECT_EQ(bar->value(), 299);
    EXPECT_EQ(v.Doc().Points().Count(), 701u);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    // A page step is 100 samples: 299 - 100 = 199.
    EXPECT_EQ(v.Doc().Range().first, 199);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(v.Doc().Range().first, 0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);  // at the start: nothing
    EXPECT_EQ(bar->value(), 0);

    // Closing the tool unchecks the menu item; the menu brings it back; a new open shows it.
    tool->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(v.window->ScrollToolAction()->isChecked());
    EXPECT_EQ(v.window->ScrollToolWindow(), nullptr);
    // Each trigger toggles the tool: the first creates it, the second removes it again.
    v.window->ScrollToolAction()->trigger();
    ASSERT_NE(v.window->ScrollToolWindow(), nullptr);
    v.window->ScrollToolAction()->trigger();
    EXPECT_EQ(v.window->ScrollToolWindow(), nullptr);
    // Reopening the loaded file shows the tool again and checks its item.
    v.Open(v.Doc().Path(), GraphKind::Single);
    EXPECT_NE(v.window->ScrollToolWindow(), nullptr);
    EXPECT_TRUE(v.window->ScrollToolAction()->isChecked());
}

// Sends a key the way the keyboard does: to the focused widget of the active window.
void PressKey(QWidget* window, Qt::Key key) {
    window->activateWindow();
    // keyClick with a null widget sends the key to the focused widget of the active window. It
    // therefore needs the activation to have happened first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 20000));  // generous on a loaded machine
    QTest::keyClick(static_cast<QWidget*>(nullptr), key);
}

TEST(ScrollTool, KeysScrollTheViewFromTheToolAndFromTheMainWindow) {
    // 1000 samples on a 701-point screen: the view can start at 0 .. 299.
    const struct Step {
        Qt::Key key;
        std::int64_t first;
    } steps[] = {
        {Qt::Key_End, 299},  {Qt::Key_Home, 0},   {Qt::Key_Right, 1},
        {Qt::Key_Right, 2},  {Qt::Key_Left, 1},   {Qt::Key_PageDown, 101},
        {Qt::Key_PageUp, 1}, {Qt::Key_PageUp, 0}, {Qt::Key_Left, 0},
    };
    // Each step is run once from the tool and once from the main window, so both must move the
    // same view and keep the bar in step.
    for (const bool fromTool : {true, false}) {
        Viewer v;
        v.Open(v.Single("s", 1000), GraphKind::Single);
        v.window->show();
        ScrollTool* tool = v.window->ScrollToolWindow();
        ASSERT_NE(tool, nullptr);
        QWidget* target = fromTool ? static_cast<QWidget*>(tool) : v.window.get();
        for (const Step& step : steps) {
            PressKey(target, step.key);
            const std::string where = std::string(fromTool ? "tool" : "main window") + ", key " +
                                      QTest::toString(step.key);
            EXPECT_EQ(v.Doc().Range().first, step.first) << where;
            EXPECT_EQ(tool->Bar()->value(), step.first) << where;
            ASSERT_FALSE(v.Doc().Points().Empty()) << where;
            // Samples lie one second apart, so the first point's time is the start index in
            // seconds after 10:00:00.
            EXPECT_EQ(v.Doc().Points().Snapshot().front().time, TimeText(int(step.first))) << where;
        }
    }
}

TEST(ScrollTool, AValueSetThroughTheAccessibilityInterfaceMovesTheView) {
    Viewer v;
    v.Open(v.Single("s", 1000), GraphKind::Single);
    ScrollTool* tool = v.window->ScrollToolWindow();
    ASSERT_NE(tool, nullptr);

    // The tool must appear to accessibility clients as a window named "Graph Scroll Tool", so that
    // a value set there reaches the view.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(tool);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Graph Scroll Tool");

    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tool->Bar());
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->valueInterface(), nullptr);
    // Each value must move the view's first sample and be read back unchanged. At 1000 the view
    // starts at the recording's end and holds no points.
    for (const int value : {500, 20, 1000}) {
        bar->valueInterface()->setCurrentValue(value);
        EXPECT_EQ(v.Doc().Range().first, value);
        EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), value);
        const auto points = v.Doc().Points().Snapshot();
        if (value < 1000) {
            ASSERT_FALSE(points.empty());
            EXPECT_EQ(points.front().time, TimeText(value)) << value;
        } else {
            EXPECT_TRUE(points.empty()) << "the end of the range shows no sample";
        }
    }
    // A value the bar already shows is no request: the view is not reloaded again.
    tool->Bar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(v.Doc().Range().first, 0);
    EXPECT_EQ(tool->Bar()->value(), 0);
}

// Returns -1 if the file cannot be read. Only "/Type /Page" followed by a newline, a carriage
// return, ">" or a space is counted, so "/Type /Pages" objects are not.
int PdfPageCount(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page>") +
               pdf.count("/Type /Page "));
}

TEST(ViewerPrint, PrintsOnePageToAPdf) {
    Viewer v;
    v.Open(v.Trend("t", 300), GraphKind::Trend);
    const QString pdf = QString::fromStdString(v.File("view.pdf"));
    // The chooser sees the printer after the document name is set. Returning true lets printing go
    // ahead, with the PDF settings applied.
    v.window->SetPrinterChooser([&](QPrinter& printer) {
        EXPECT_EQ(printer.docName(), "Print3: Printing");
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    MessageRecorder recorder;
    v.window->Print();
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_EQ(PdfPageCount(pdf), 1);
    // The window must be enabled again once printing ends.
    EXPECT_TRUE(v.window->isEnabled());
}

TEST(ViewerPrint, CancelReportsFailureAndCancelledDialogDoesNot) {
    Viewer v;
    v.Open(v.Single("s", 30), GraphKind::Single);
    const QString pdf = QString::fromStdString(v.File("view.pdf"));
    v.window->SetPrinterChooser([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The user presses Cancel in the progress box as soon as it shows.
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "PrintDlgBox" && w->isVisible())
                    w->findChild<QPushButton*>("Cancel")->click();
        });
        return true;
    });
    MessageRecorder recorder;
    v.window->Print();
    // Cancelling in the progress box is reported as a print error, and no PDF file is left behind.
    EXPECT_EQ(recorder.Summary(), std::vector<QString>{"Print Error !|Could Not Print File !"});
    EXPECT_FALSE(QFile::exists(pdf)) << "a cancelled document is abandoned";

    // A chooser returning false is the user cancelling the printer dialog. Print then stops with
    // no box.
    v.window->SetPrinterChooser([](QPrinter&) { return false; });
    recorder.Clear();
    v.window->Print();
    EXPECT_TRUE(recorder.Boxes().empty());
}

}  // namespace
