/*
 * Exercises the recording files. GraphRecorder writes 60-byte samples to a register file and a
 * header to a companion file (.hds for single, .hdt for trend), and the header's first field reads
 * 1 while recording and 0 once closed. ReadGraphSummary judges a pair of files and reports each
 * refusal or question through a RecordingMessageSink. RecordingLock marks the live writer, and
 * LoadGraphWindow fills a GraphPointList with every gap-th sample. The expected images come from
 * graph_fixtures, which builds them byte by byte at their offsets, and each test works in its own
 * ScratchDir.
 */
#include "graphdata/graph_file.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "graph_fixtures.h"

namespace {

using fixtures::ScratchDir;
using fixtures::WriteBytes;

TEST(GraphWriter, RecorderWritesTheExactFilesAndStopsAppendingOnceClosed) {
    ScratchDir dir;
    const std::string path = dir.File("run.GRS");
    // 600 bytes of 0xEE stand in for an older file of that name. Start must truncate it to zero
    // bytes.
    WriteBytes(path, Bytes(600, 0xEE));  // an older recording of that name is replaced

    const Bytes headerImage = fixtures::SingleHeader(0, 2);
    const SingleGraphHeader header =
        DecodeSingleGraphHeader(headerImage.data(), headerImage.size());
    GraphRecorder recorder;
    recorder.Start(path, header);
    EXPECT_TRUE(recorder.IsOpen());
    EXPECT_EQ(ReadFileBytes(path)->size(), 0u);
    Bytes expectedHeader = headerImage;
    // The in-use flag is a little-endian int32 at offset 0, so setting byte 0 to 1 turns a header
    // with inUse 0 into one with inUse 1.
    expectedHeader[0] = 1;
    EXPECT_EQ(*ReadFileBytes(dir.File("run.hds")), expectedHeader) << "inUse 1 while recording";

    const Bytes s1 = fixtures::Sample(1, 0, 5), s2 = fixtures::Sample(1, 1, -7);
    EXPECT_TRUE(recorder.Append(DecodeGraphSample(s1.data(), s1.size())));
    EXPECT_TRUE(recorder.Append(DecodeGraphSample(s2.data(), s2.size())));
    recorder.Close();
    recorder.Close();  // a second closing step finds the recording closed
    // After Close, Append reports failure instead of reopening the file.
    EXPECT_FALSE(recorder.Append(DecodeGraphSample(s1.data(), s1.size())));

    Bytes expectedSamples = s1;
    expectedSamples.insert(expectedSamples.end(), s2.begin(), s2.end());
    EXPECT_EQ(*ReadFileBytes(path), expectedSamples);
    EXPECT_EQ(*ReadFileBytes(dir.File("run.hds")), headerImage) << "inUse 0 after closing";
}

TEST(GraphWriter, TrendHeaderGoesToTheHdtCompanion) {
    ScratchDir dir;
    const std::string path = dir.File("line.GRT");
    const Bytes image = fixtures::TrendHeader(0, 10);
    const TrendGraphHeader header = DecodeTrendGraphHeader(image.data(), image.size());
    // CreateGraphHeader writes the header marked in use, which is byte 0 equal to 1.
    // CloseGraphHeader writes it back with inUse 0, matching the fixture image exactly.
    EXPECT_TRUE(CreateGraphHeader(path, header));
    EXPECT_EQ(ReadFileBytes(dir.File("line.hdt"))->at(0), 1);
    EXPECT_TRUE(CloseGraphHeader(path, header));
    EXPECT_EQ(*ReadFileBytes(dir.File("line.hdt")), image);
}

// Each writing entry point returns false for a folder that does not exist. Start's result is
// ignored here: Append after a failed Start still returns false, and Close must not throw.
TEST(GraphWriter, UnwritableFilesReportFailureWithoutThrowing) {
    const std::string path = "/nonexistent-folder/x.GRS";
    EXPECT_FALSE(CreateRegisterFile(path));
    EXPECT_FALSE(CreateGraphHeader(path, SingleGraphHeader{}));
    EXPECT_FALSE(AppendGraphSample(path, GraphSample{}));
    GraphRecorder recorder;
    recorder.Start(path, TrendGraphHeader{});
    EXPECT_FALSE(recorder.Append(GraphSample{}));
    recorder.Close();
}

// A pair of files in a scratch folder.
struct Recording {
    // dir is declared before path, and members are built in the order they are declared, so dir
    // already exists when path's initializer calls dir.File.
    ScratchDir dir;
    std::string path;
    Recording(const char* name, const Bytes* header, const char* headerName, const Bytes& samples)
        : path(dir.File(name)) {
        // A null header writes no companion file, which is the "header missing" case below.
        if (header)
            WriteBytes(dir.File(headerName), *header);
        WriteBytes(path, samples);
    }
};

TEST(GraphSummary, ReadsHeaderSpanAndCountOfBothKinds) {
    const Bytes single = fixtures::SingleHeader();
    Recording a("a.GRS", &single, "a.hds", fixtures::Samples(3));
    RecordingMessageSink sink;
    // The sample count comes from the register file: 180 bytes hold three samples. The start and
    // end come from its first and last samples, 10:00:00 and 10:00:02.
    auto s = ReadGraphSummary(a.path, GraphKind::Single, sink);
    ASSERT_TRUE(s);
    EXPECT_TRUE(sink.records.empty());
    EXPECT_EQ(s->sampleCount, 3);
    EXPECT_EQ(s->ChannelCount(), 2);
    EXPECT_EQ(s->single.tags[1], "SV");
    EXPECT_EQ(s->startDate, "2026-03-01");
    EXPECT_EQ(s->startTime, "10:00:00");
    EXPECT_EQ(s->endTime, "10:00:02");

    const Bytes trend = fixtures::TrendHeader();
    Recording b("b.GRT", &trend, "b.hdt", fixtures::Samples(1));
    s = ReadGraphSummary(b.path, GraphKind::Trend, sink);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ChannelCount(), 10);
    EXPECT_EQ(s->trend.addresses[9], 10);
    // A single sample is both the first and the last, so the span has no length.
    EXPECT_EQ(s->startTime, s->endTime);
}

TEST(GraphSummary, EmptyRegisterFileHasNoSpanAndShortHeaderIsReadAsFarAsItGoes) {
    Bytes shortHeader = fixtures::TrendHeader(0, 3);
    // In the trend layout the title is at 8, sampling at 92 and addresses from 96. 100 bytes
    // therefore hold addresses[0] (bytes 96..99) but not addresses[1], and none of the tags, which
    // start at 136.
    shortHeader.resize(100);  // title and first addresses only
    Recording r("r.GRT", &shortHeader, "r.hdt", Bytes{});
    RecordingMessageSink sink;
    const auto s = ReadGraphSummary(r.path, GraphKind::Trend, sink);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sampleCount, 0);
    EXPECT_EQ(s->startDate, "");
    EXPECT_EQ(s->endTime, "");
    EXPECT_EQ(s->trend.title, "Line 3 trend");
    EXPECT_EQ(s->trend.addresses[0], 1);
    EXPECT_EQ(s->trend.addresses[1], 0);
    EXPECT_EQ(s->trend.tags[0], "");
}

// Each case builds its own pair of files. The in-use message appears only when the header says in
// use and a writer holds the lock; an in-use header without a writer is covered by the not-closed
// test. Counts of -1, 6 single channels and 11 trend channels are refused with the
// not-of-this-form message.
TEST(GraphSummary, RefusalsShowTheMessageOfTheirKind) {
    const char* kInUseSingle =
        "Could Not Read File !|Selected File is Currently Used or\nInvalid File Type !";
    const char* kInUseTrend =
        "Could Not Read File !|Selected File is Currently Used in TK Tool or\nInvalid File Type !";
    const char* kNotSingle =
        "File Open Error !|Selected File is not Form of Single Monitoring !\nCould Not Read File !";
    const char* kNotTrend =
        "File Open Error !|Selected File is not Form of Trending !\nCould Not Read File !";
    const Bytes sInUse = fixtures::SingleHeader(1), tInUse = fixtures::TrendHeader(1);
    const Bytes sOk = fixtures::SingleHeader(), tOk = fixtures::TrendHeader();
    const Bytes sNeg = fixtures::SingleHeader(0, -1), sSix = fixtures::SingleHeader(0, 6);
    const Bytes tEleven = fixtures::TrendHeader(0, 11);
    Bytes odd = fixtures::Samples(1);
    // 61 bytes is not a whole number of 60-byte samples.
    odd.push_back(0);  // 61 bytes
    struct Case {
        const char* why;
        GraphKind kind;
        const Bytes* header;
        Bytes samples;
        const char* message;  // nullptr: refused silently, the caller reports
        bool liveWriter = false;  // a writer holds the register file's lock
    } cases[] = {
        {"header missing", GraphKind::Single, nullptr, fixtures::Samples(2), nullptr},
        {"single in use", GraphKind::Single, &sInUse, fixtures::Samples(2), kInUseSingle, true},
        {"trend in use", GraphKind::Trend, &tInUse, fixtures::Samples(2), kInUseTrend, true},
        {"single 61 bytes", GraphKind::Single, &sOk, odd, kNotSingle},
        {"trend 61 bytes", GraphKind::Trend, &tOk, odd, kNotTrend},
        {"negative count", GraphKind::Single, &sNeg, fixtures::Samples(2), kNotSingle},
        {"six single channels", GraphKind::Single, &sSix, fixtures::Samples(2), kNotSingle},
        {"eleven trend channels", GraphKind::Trend, &tEleven, fixtures::Samples(2), kNotTrend},
    };
    for (const Case& c : cases) {
        const bool single = c.kind == GraphKind::Single;
        Recording r(single ? "x.GRS" : "x.GRT", c.header, single ? "x.hds" : "x.hdt", c.samples);
        // Declared at loop scope, so the lock is still held while the summary is read.
        RecordingLock writer;
        if (c.liveWriter) {
            ASSERT_TRUE(writer.Acquire(r.path)) << c.why;
        }
        RecordingMessageSink sink;
        EXPECT_FALSE(ReadGraphSummary(r.path, c.kind, sink)) << c.why;
        if (!c.message) {
            EXPECT_TRUE(sink.records.empty()) << c.why;
            continue;
        }
        ASSERT_EQ(sink.records.size(), 1u) << c.why;
        // Title and text are joined with '|' to compare against the one-string expectations above.
        EXPECT_EQ(sink.records[0].title + "|" + sink.records[0].text, c.message) << c.why;
    }
}

// RecordingLockHeld is false without a file. Start takes the lock, and a second handle cannot take
// it. Close lets the second handle take it.
TEST(RecordingLock, MarksTheLiveWriterForAnyOtherHandleUntilClosed) {
    ScratchDir dir;
    const std::string path = dir.File("live.GRT");
    EXPECT_FALSE(RecordingLockHeld(path)) << "no file, no writer";
    GraphRecorder recorder;
    const Bytes image = fixtures::TrendHeader(0, 10);
    ASSERT_TRUE(recorder.Start(path, DecodeTrendGraphHeader(image.data(), image.size())));
    EXPECT_TRUE(RecordingLockHeld(path));
    RecordingLock second;
    EXPECT_FALSE(second.Acquire(path)) << "one writer at a time";
    // The writer's own appends open and close the file; the mark must survive them.
    const Bytes s1 = fixtures::Sample(1, 0, 5);
    EXPECT_TRUE(recorder.Append(DecodeGraphSample(s1.data(), s1.size())));
    EXPECT_TRUE(RecordingLockHeld(path));
    RecordingMessageSink sink;
    // While the lock is held, a reader gets the in-use refusal even though the header is valid.
    EXPECT_FALSE(ReadGraphSummary(path, GraphKind::Trend, sink)) << "a live recording is refused";
    ASSERT_EQ(sink.records.size(), 1u);
    EXPECT_EQ(sink.records[0].title, "Could Not Read File !");
    recorder.Close();
    EXPECT_FALSE(RecordingLockHeld(path));
    EXPECT_TRUE(second.Acquire(path));
}

// For each answer the same question is asked once. Yes gives a summary flagged notClosed; no gives
// no summary.
TEST(GraphSummary, RecordingNotClosedIsOfferedAndReadUpToItsLastWholeSample) {
    // A header still in use, no writer, and a register file ending in part of a sample:
    // what a program killed while recording leaves behind.
    Bytes samples = fixtures::Samples(3);
    const Bytes torn = fixtures::Sample(9, 9, 9);
    // 25 bytes of a fourth sample make the file 205 bytes long. Only the three whole samples, 180
    // bytes, are counted.
    samples.insert(samples.end(), torn.begin(), torn.begin() + 25);
    const Bytes header = fixtures::SingleHeader(1);
    for (const bool yes : {true, false}) {
        Recording r("x.GRS", &header, "x.hds", samples);
        RecordingMessageSink sink;
        sink.answer = yes;
        const auto summary = ReadGraphSummary(r.path, GraphKind::Single, sink);
        ASSERT_EQ(sink.records.size(), 1u);
        EXPECT_EQ(sink.records[0].icon, MsgIcon::Question);
        EXPECT_EQ(sink.records[0].title, kNotClosedTitle);
        EXPECT_EQ(sink.records[0].text, kNotClosedText);
        ASSERT_EQ(summary.has_value(), yes);
        if (yes) {
            EXPECT_TRUE(summary->notClosed);
            EXPECT_EQ(summary->sampleCount, 3);
            const Bytes last = fixtures::Samples(3);
            // The third sample starts at 2 × 60 = 120.
            const GraphSample third = DecodeGraphSample(last.data() + 120, 60);
            EXPECT_EQ(summary->endTime, third.time);
        }
        // Nothing on disk changes, whatever the answer.
        EXPECT_EQ(*ReadFileBytes(r.path), samples);
        EXPECT_EQ(*ReadFileBytes(GraphHeaderPath(r.path, GraphKind::Single)), header);
    }
}

// A header with no register file is refused without any message.
TEST(GraphSummary, RegisterFileMissingFailsSilently) {
    ScratchDir dir;
    WriteBytes(dir.File("gone.hds"), fixtures::SingleHeader());
    RecordingMessageSink sink;
    EXPECT_FALSE(ReadGraphSummary(dir.File("gone.GRS"), GraphKind::Single, sink));
    EXPECT_TRUE(sink.records.empty());
}

// Loading starts at sample `first` and takes every gap-th one until `count` points or the end of
// the file. For example, 0/5/3 gives 0, 3, 6, 9, 12. A count of 100 stops at 18, the last multiple
// of 3 below 20. A start at or past the end, or a count of 0, still returns true with an empty
// list.
TEST(GraphWindow, LoadsEveryGapThSampleFromTheFirstIndexUntilTheEnd) {
    const Bytes header = fixtures::SingleHeader();
    Recording r("w.GRS", &header, "w.hds", fixtures::Samples(20));
    std::array<ChannelScale, kGraphValueSlots> scales{};
    scales.fill({0, 1000});
    const PixelMapping mapping = ViewerMapping(1024);
    struct Case {
        std::int64_t first, count, gap;
        std::vector<int> samples;
    } cases[] = {
        {0, 5, 3, {0, 3, 6, 9, 12}},
        {0, 100, 3, {0, 3, 6, 9, 12, 15, 18}},
        {17, 10, 1, {17, 18, 19}},
        {19, 1, 1, {19}},
        {20, 5, 1, {}},
        {1000000, 5, 1, {}},
        {0, 0, 1, {}},
    };
    for (const Case& c : cases) {
        GraphPointList list;
        RecordingMessageSink sink;
        EXPECT_TRUE(
            LoadGraphWindow(r.path, c.first, c.count, c.gap, 2, scales, mapping, list, sink));
        const auto points = list.Snapshot();
        ASSERT_EQ(points.size(), c.samples.size()) << c.first << "/" << c.gap;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const int k = c.samples[i];
            const Bytes sample = fixtures::Sample(1, k, 0);
            // The time text sits at offset 11 of each 60-byte sample.
            EXPECT_EQ(points[i].time, GetFixedText(sample.data() + 11, 9));
            // Value slot 1 of sample k holds base + 1, which is 10k + 1, mapped on the 0..1000
            // scale.
            EXPECT_EQ(points[i].y[1], ValueToPixelY(10 * k + 1, 0, 1000, mapping));
            EXPECT_EQ(points[i].y[2], 0) << "only the recorded channels are mapped";
        }
    }
}

TEST(GraphWindow, MissingFileShowsItsMessage) {
    GraphPointList list;
    RecordingMessageSink sink;
    // A missing file returns false and leaves exactly one message in the sink.
    EXPECT_FALSE(
        LoadGraphWindow("/nonexistent/x.GRS", 0, 10, 1, 2, {}, ViewerMapping(800), list, sink));
    ASSERT_EQ(sink.records.size(), 1u);
    EXPECT_EQ(sink.records[0].title, "File Open Error!");
    EXPECT_EQ(sink.records[0].text, "Could Not Read File !");
}

}  // namespace
