// A trend session killed with SIGKILL in the middle of recording: the whole sampling process
// (the simulator, the line, the session and its recorder) dies at once, as when the program is
// killed. The viewer must then open the recording after its question, with every sample the
// session had written, in order and with the values read from the line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>

#include "base/files.h"
#include "controller_sim.h"
#include "graphdata/graph_file.h"
#include "graphdata/record_lock.h"
#include "support/killed_writer.h"
#include "support/scratch_dir.h"
#include "trend/trend_fixture.h"
#include "viewer/viewer_document.h"

using namespace std::chrono_literals;

namespace {

constexpr int kFirstValue = 1000;

// The child: a simulator, a line to it and a trend session recording two channels every 20 ms.
// After each sample is written the first channel's register moves on by one, and the number of
// samples written so far goes to `report`. Never returns.
[[noreturn]] void RecordUntilKilled(const ScratchDir& dir, const std::string& path, int report) {
    SetStartupDir(dir.Path().string());
    sim::SimulatorOptions options;
    options.tickMs = 0;
    sim::Simulator simulator(options);
    std::string error;
    if (!simulator.Start(dir.File("COM1"), &error) || !simulator.AddController({1, "RE9", 0, 0}))
        _exit(10);
    simulator.SetRegister(1, 1, kFirstValue);
    simulator.SetRegister(1, 2, -7);

    CommSettings settings;
    settings.TxDelay = 0;
    settings.RxWait = 10;
    RecordingMessageSink linkMessages;
    auto library = sio::MakeSystemSerialLibrary();
    ControllerLink link(*library, settings, linkMessages);
    if (link.OpenCommPort() != 1)
        _exit(11);
    TurnLock portLock;
    TestFlags flags;
    RecordingTrendSink sink;
    int written = 0;
    sink.onRepaint = [&] {
        ++written;
        simulator.SetRegister(1, 1, kFirstValue + written);
        if (write(report, &written, sizeof written) != sizeof written)
            _exit(12);
    };
    TrendSession session(link, portLock, flags.Refs(), sink);
    session.periodOverride = 20ms;
    if (!session.Prepare(SetupOf({{1, 1}, {1, 2}}), path) || !session.Start(800))
        _exit(13);
    for (;;)
        pause();
}

TEST(TrendKilled, SigkillMidRecordingLeavesARecordingTheViewerOpensWithEverySample) {
    ScratchDir dir;
    const std::string path = dir.File("killed.GRT");
    const int written =
        KillWriterAfter(40, [&](int report) { RecordUntilKilled(dir, path, report); });
    ASSERT_GE(written, 40) << "the recording child was killed while recording";

    const auto headerBefore = ReadFileBytes(GraphHeaderPath(path, GraphKind::Trend));
    ASSERT_TRUE(headerBefore.has_value());
    EXPECT_EQ((*headerBefore)[0], 1) << "the header still says in use";
    EXPECT_FALSE(RecordingLockHeld(path)) << "the kill released the session's lock";

    // Refusing the question opens nothing (the viewer then says it could not read the file).
    {
        RecordingMessageSink messages;
        messages.answer = false;
        ViewerDocument doc(ChooseViewerScreen(1024));
        EXPECT_FALSE(doc.Open(path, GraphKind::Trend, messages));
        ASSERT_FALSE(messages.records.empty());
        EXPECT_EQ(messages.records[0].title, kNotClosedTitle);
    }

    RecordingMessageSink messages;
    ViewerDocument doc(ChooseViewerScreen(1024));
    ASSERT_TRUE(doc.Open(path, GraphKind::Trend, messages));
    doc.PrepareFirstView(messages);
    ASSERT_EQ(messages.records.size(), 1u) << messages.records.back().title << ": " << messages.records.back().text;
    EXPECT_EQ(messages.records[0].title, kNotClosedTitle);
    EXPECT_EQ(doc.ChannelCount(), 2);
    // Every sample reported is there; at most the one being written at the kill is more.
    EXPECT_GE(doc.Total(), written);
    EXPECT_LE(doc.Total(), written + 1);
    EXPECT_EQ(doc.Points().Count(), static_cast<std::size_t>(doc.Total()));

    const auto samples = ReadFileBytes(path);
    ASSERT_TRUE(samples.has_value());
    ASSERT_GE(samples->size(), static_cast<std::size_t>(written) * kGraphSampleSize);
    for (int k = 0; k < written; ++k) {
        const GraphSample s =
            DecodeGraphSample(samples->data() + k * kGraphSampleSize, kGraphSampleSize);
        ASSERT_EQ(s.values[0], kFirstValue + k) << "sample " << k;
        ASSERT_EQ(s.values[1], -7) << "sample " << k;
    }
    EXPECT_EQ(ReadFileBytes(GraphHeaderPath(path, GraphKind::Trend)), headerBefore)
        << "opening changes nothing on disk";
}

}  // namespace
