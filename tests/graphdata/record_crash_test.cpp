// A recording whose writer is killed in the middle: the samples written before the kill
// must all be readable, after the reader's question, and nothing else may be lost.
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "base/files.h"
#include "graph_fixtures.h"
#include "graphdata/graph_file.h"
#include "support/killed_writer.h"

namespace {

TEST(RecordingCrash, SigkillMidRecordingLeavesEverySampleWrittenBeforeIt) {
    fixtures::ScratchDir dir;
    const std::string path = dir.File("killed.GRT");
    const Bytes image = fixtures::TrendHeader(0, 10);
    const TrendGraphHeader header = DecodeTrendGraphHeader(image.data(), image.size());

    const int written = KillWriterAfter(300, [&](int report) {
        // The writer: records sample after sample and reports each one written.
        GraphRecorder recorder;
        recorder.Start(path, header);
        for (int n = 1;; ++n) {
            const Bytes s = fixtures::Sample(1 + n / 86400, n % 86400, n);
            if (!recorder.Append(DecodeGraphSample(s.data(), s.size())))
                _exit(2);
            if (write(report, &n, sizeof n) != sizeof n)
                _exit(3);
            usleep(200);
        }
    });
    ASSERT_GE(written, 300) << "the writer was killed while recording";

    const Bytes headerBefore = *ReadFileBytes(GraphHeaderPath(path, GraphKind::Trend));
    EXPECT_EQ(headerBefore[0], 1) << "the header still says in use";
    EXPECT_FALSE(RecordingLockHeld(path)) << "the kill released the writer's lock";

    RecordingMessageSink sink;
    sink.answer = true;
    const auto summary = ReadGraphSummary(path, GraphKind::Trend, sink);
    ASSERT_TRUE(summary);
    ASSERT_EQ(sink.records.size(), 1u);
    EXPECT_EQ(sink.records[0].title, kNotClosedTitle);
    // Every reported sample is there; at most one more was written after the last report.
    EXPECT_GE(summary->sampleCount, written);
    EXPECT_LE(summary->sampleCount, written + 1);

    GraphPointList points;
    std::array<ChannelScale, kGraphValueSlots> scales{};
    const PixelMapping mapping{400, 300, 410, 90};
    ASSERT_TRUE(LoadGraphWindow(path, 0, summary->sampleCount, 1, 1, scales, mapping, points, sink));
    EXPECT_EQ(points.Count(), static_cast<std::size_t>(summary->sampleCount));
    EXPECT_EQ(*ReadFileBytes(GraphHeaderPath(path, GraphKind::Trend)), headerBefore)
        << "reading changes nothing on disk";
}

}  // namespace
