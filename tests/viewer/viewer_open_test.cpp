// Opening a recording named on the command line or dropped on the window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "graphdata/graph_file.h"
#include "graphdata/record_lock.h"
#include "support/message_recorder.h"
#include "viewer/scroll_tool.h"
#include "viewer/viewer_fixture.h"

namespace {

// This is the last message of every refused open. Each recorded message reads as "title|text".
const QString kCouldNot = "File Open Error!|Could Not Read File !";

// This builds an argument list like argv, with the program name first and the file second.
QStringList Args(const std::string& file) {
    return {"graph-viewer", QString::fromStdString(file)};
}

TEST(ViewerCommandLine, OpensAGoodRecordingWithTheChecksOfFileOpen) {
    Viewer v;
    v.Single("run", 3);
    v.Trend("line", 20);
    MessageRecorder recorder;
    // The list holds only the program name, so no file is opened and no message is shown.
    v.window->OpenFromArguments({"graph-viewer"});  // no file: nothing happens
    EXPECT_FALSE(v.Doc().Loaded());

    // A name relative to the start folder, and the extension in any case.
    std::filesystem::rename(v.File("line.GRT"), v.File("line.grt"));
    v.window->OpenFromArguments(Args("line.grt"));
    EXPECT_TRUE(recorder.Boxes().empty());
    ASSERT_TRUE(v.Doc().Loaded());
    EXPECT_EQ(v.Doc().Kind(), GraphKind::Trend);
    EXPECT_EQ(v.Doc().Total(), 20);
    EXPECT_EQ(v.window->windowTitle(), "TK Graph Viewer : line.grt");
    EXPECT_TRUE(v.window->PrintAction()->isEnabled());
    // Opening a recording turns on the scroll tool action and creates its window.
    EXPECT_TRUE(v.window->ScrollToolAction()->isChecked());
    ASSERT_NE(v.window->ScrollToolWindow(), nullptr);

    v.window->OpenFromArguments(Args(v.File("run.GRS")));
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_EQ(v.Doc().Kind(), GraphKind::Single);
    EXPECT_EQ(v.window->windowTitle(), "TK Graph Viewer : run.GRS");
}

TEST(ViewerCommandLine, ARefusedFileShowsTheMessagesAndLeavesTheViewerEmpty) {
    struct Case {
        const char* why;
        const char* file;
        std::vector<QString> boxes;
    } cases[] = {
        {"in use",
         "busy.GRS",
         {"Could Not Read File !|Selected File is Currently Used or\nInvalid File Type !",
          kCouldNot}},
        {"in use, trend",
         "busy.GRT",
         {"Could Not Read File !|Selected File is Currently Used in TK Tool or\nInvalid File "
          "Type !",
          kCouldNot}},
        {"missing", "none.GRS", {kCouldNot}},
        {"left open by a program that ended, not taken",
         "crashed.GRS",
         {QString("%1|%2").arg(kNotClosedTitle, kNotClosedText), kCouldNot}},
        {"not a recording's extension", "notes.txt", {kCouldNot}},
    };
    for (const Case& c : cases) {
        // A fresh viewer and folder for each case keep one case's files, locks and messages out of
        // the next.
        Viewer v;
        // "busy" is written both as a single recording and as a trend, so the two in-use rows
        // differ only in kind and in the message they get.
        v.Single("busy", 5, fixtures::SingleHeader(1));
        v.Trend("busy", 5, fixtures::TrendHeader(1));
        WriteBytes(v.File("notes.txt"), fixtures::Samples(2));
        // The "in use" recordings are being written right now.
        RecordingLock single, trend;
        ASSERT_TRUE(single.Acquire(v.File("busy.GRS")));
        ASSERT_TRUE(trend.Acquire(v.File("busy.GRT")));
        v.Single("crashed", 5, fixtures::SingleHeader(1));  // in use, but nobody writes it
        MessageRecorder recorder;
        // The queued No refuses to take over the recording left open. The case expects the
        // question, then the final message, and no load.
        recorder.QueueAnswer(ui::Answer::No);  // the question for a recording left open
        v.window->OpenFromArguments(Args(v.File(c.file)));
        EXPECT_EQ(recorder.Summary(), c.boxes) << c.why;
        EXPECT_FALSE(v.Doc().Loaded()) << c.why;
        EXPECT_EQ(v.window->windowTitle(), "TK Graph Viewer") << c.why;
        EXPECT_FALSE(v.window->PrintAction()->isEnabled()) << c.why;
        // A refused open leaves no scroll tool window, just as before anything was opened.
        EXPECT_EQ(v.window->ScrollToolWindow(), nullptr) << c.why;
    }
}

// Drags `files` over the window and drops them; returns whether the drag was accepted.
bool Drop(ViewerWindow& window, const std::vector<std::string>& files) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& f : files)
        urls << QUrl::fromLocalFile(QString::fromStdString(f));
    mime.setUrls(urls);
    const QPoint at(100, 100);
    // The drag-enter event must be accepted before a drop is sent, as in a real drag. A refused
    // enter means the window does not take the files.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

TEST(ViewerDrop, ADroppedRecordingOpensAndOtherFilesAreNotTaken) {
    Viewer v;
    const std::string trend = v.Trend("line", 30), single = v.Single("run", 4);
    WriteBytes(v.File("busy.hds"), fixtures::SingleHeader(1));
    WriteBytes(v.File("busy.GRS"), fixtures::Samples(2));
    WriteBytes(v.File("notes.txt"), fixtures::Samples(2));
    RecordingLock liveWriter;  // busy.GRS is being written right now
    ASSERT_TRUE(liveWriter.Acquire(v.File("busy.GRS")));
    MessageRecorder recorder;
    // A file that is not a recording is refused at drag-enter, so no message box appears.
    EXPECT_FALSE(Drop(*v.window, {v.File("notes.txt")}));
    // Two files at once are refused, even when both are recordings.
    EXPECT_FALSE(Drop(*v.window, {trend, single})) << "one file at a time";
    EXPECT_FALSE(v.Doc().Loaded());

    EXPECT_TRUE(Drop(*v.window, {trend}));
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_EQ(v.Doc().Kind(), GraphKind::Trend);
    EXPECT_EQ(v.window->windowTitle(), "TK Graph Viewer : line.GRT");

    // A refused drop keeps what is shown, as File > Open does.
    EXPECT_TRUE(Drop(*v.window, {v.File("busy.GRS")}));
    EXPECT_EQ(recorder.Summary(),
              (std::vector<QString>{
                  "Could Not Read File !|Selected File is Currently Used or\nInvalid File Type !",
                  kCouldNot}));
    // The trend shown before stays loaded after the refused drop.
    EXPECT_EQ(v.Doc().Path(), trend);
    EXPECT_EQ(v.window->windowTitle(), "TK Graph Viewer : line.GRT");
}

}  // namespace
