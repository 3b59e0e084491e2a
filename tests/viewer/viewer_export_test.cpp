// File > Export CSV... in the viewer: the file chooser, the progress box of a long recording,
// its Cancel and the messages of a failed export.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "support/message_recorder.h"
#include "viewer/viewer_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FolderFiles(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // directory_iterator yields names in no set order, so the list is sorted before two listings
    // are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// Watches for the export's progress box while an export runs: notes the largest value it
// showed and, when asked, presses its Cancel once it has shown some progress.
struct ProgressWatch {
    QTimer timer;
    bool seen = false;
    // The value starts at -1, so any value the box shows, even 0, raises it.
    int highest = -1;
    bool cancel = false;
    explicit ProgressWatch(bool cancelIt) : cancel(cancelIt) {
        // A zero-interval timer runs only when the event loop runs, so it sees the box only while
        // the export processes events.
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QProgressDialog*>(w);
                if (!box || box->objectName() != "ExportProgress" || !box->isVisible())
                    continue;
                seen = true;
                EXPECT_EQ(box->windowTitle(), "Export CSV");
                highest = std::max(highest, box->value());
                // Cancel is pressed only after the box shows progress above 0, so the cancel comes
                // during the export rather than before it starts.
                if (cancel && box->value() > 0)
                    box->findChild<QPushButton*>()->click();
            }
        });
        timer.start();
    }
};

TEST(ViewerExport, ExportsTheOpenRecordingToTheChosenFile) {
    Viewer v;
    EXPECT_FALSE(v.window->ExportCsvAction()->isEnabled()) << "grey until a recording is open";
    v.Open(v.Single("run", 3), GraphKind::Single);
    EXPECT_TRUE(v.window->ExportCsvAction()->isEnabled());
    QString suggested;
    QString chosen = QString::fromStdString(v.File("out.csv"));
    // The chooser gets the suggested path and returns chosen. An empty return means the user
    // cancelled.
    v.window->SetCsvFileChooser([&](const QString& s) {
        suggested = s;
        return chosen;
    });
    MessageRecorder recorder;
    ProgressWatch watch(false);
    v.window->ExportCsvAction()->trigger();
    EXPECT_EQ(suggested, QString::fromStdString(v.File("run.csv")));
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_FALSE(watch.seen) << "a short recording needs no progress box";
    std::ifstream in(v.File("out.csv"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file has a header row with units, then one CRLF-ended row per sample; sample k has PV
    // k.0 and SV k.1.
    EXPECT_EQ(text,
              "\xEF\xBB\xBF"
              "Date,Time,PV (℃),SV (%)\r\n"
              "2026-03-01,10:00:00,0.0,0.1\r\n"
              "2026-03-01,10:00:01,1.0,1.1\r\n"
              "2026-03-01,10:00:02,2.0,2.1\r\n");

    // Cancelling the file chooser writes nothing; a folder that cannot be written says so.
    const auto before = FolderFiles(v.dir.Path());
    chosen.clear();
    EXPECT_EQ(v.window->ExportCsv(), CsvExportResult::Cancelled);
    // The folder "missing" does not exist, so the write fails. The listing check below shows that
    // nothing was left behind.
    chosen = QString::fromStdString(v.File("missing/out.csv"));
    EXPECT_EQ(v.window->ExportCsv(), CsvExportResult::WriteFailed);
    EXPECT_EQ(recorder.Summary(), std::vector<QString>{"Export Error !|Could Not Write File !"});
    EXPECT_EQ(FolderFiles(v.dir.Path()), before);
}

TEST(ViewerExport, AMillionSamplesExportWithProgressAndCancelLeavesNoFile) {
    Viewer v;
    v.Open(v.Single("long", 1000000), GraphKind::Single);
    ASSERT_EQ(v.Doc().Total(), 1000000);
    const std::string csv = v.File("long.csv");
    // The chooser accepts the suggested name, long.csv in the start folder.
    v.window->SetCsvFileChooser([&](const QString& s) { return s; });
    MessageRecorder recorder;
    const auto before = FolderFiles(v.dir.Path());
    {
        // Each watch sits in its own block, so its timer is destroyed before the next export runs.
        ProgressWatch watch(true);
        EXPECT_EQ(v.window->ExportCsv(), CsvExportResult::Cancelled);
        EXPECT_TRUE(watch.seen);
    }
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_EQ(FolderFiles(v.dir.Path()), before) << "no partial file, no temporary file";
    EXPECT_TRUE(v.window->isEnabled());

    {
        ProgressWatch watch(false);
        EXPECT_EQ(v.window->ExportCsv(), CsvExportResult::Done);
        EXPECT_TRUE(watch.seen);
        // The progress shown reaches 1000 by the end of the export.
        EXPECT_EQ(watch.highest, 1000);
    }
    EXPECT_TRUE(recorder.Boxes().empty());
    std::ifstream in(csv, std::ios::binary);
    std::string line, last;
    std::int64_t lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        last = line;
    }
    // There is one header line plus one line per sample. Each line keeps its "\r", because getline
    // splits only at "\n".
    EXPECT_EQ(lines, 1000001);
    // Sample 999,999: day 12, 10:46:39 (the fixture's clock), base value 9,999,990.
    EXPECT_EQ(last, "2026-03-12,10:46:39,999999.0,999999.1\r");
}

}  // namespace
