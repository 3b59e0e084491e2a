// Opening a recording and producing its first view reads the header, the first and last
// samples and one screenful: its cost and memory must not grow with the recording's length.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/bytes.h"
#include "graphdata/graph_records.h"
#include "viewer/viewer_document.h"

namespace {

// Writes a trend recording of `samples` samples (ten channels) once per length.
std::string MakeRecording(std::int64_t samples) {
    // Uses a folder of its own, apart from the one used by the CSV benchmark.
    const auto dir = std::filesystem::temp_directory_path() / "tk_viewer_bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / ("r" + std::to_string(samples) + ".GRT")).string();
    // The file is reused only when its size is exactly samples times kGraphSampleSize, so an
    // interrupted write is done again.
    if (std::filesystem::exists(path) &&
        std::filesystem::file_size(path) == std::uintmax_t(samples) * kGraphSampleSize)
        return path;
    TrendGraphHeader header;
    header.channelCount = 10;
    header.title = "bench";
    header.samplingSeconds = 1;
    for (int i = 0; i < 10; ++i) {
        header.frLow[std::size_t(i)] = 0;
        // Every channel spans 0..1000, which covers all the values written below.
        header.frHigh[std::size_t(i)] = 1000;
        header.tags[std::size_t(i)] = "CH" + std::to_string(i + 1);
    }
    const Bytes h = EncodeTrendGraphHeader(header);
    std::FILE* f = std::fopen(GraphHeaderPath(path, GraphKind::Trend).c_str(), "wb");
    std::fwrite(h.data(), 1, h.size(), f);
    std::fclose(f);
    f = std::fopen(path.c_str(), "wb");
    GraphSample s;
    for (std::int64_t k = 0; k < samples; ++k) {
        s.date = FormatGraphDate(2026, 1, 1 + int(k / 86400 % 28));
        s.time = FormatGraphTime(int(k / 3600 % 24), int(k / 60 % 60), int(k % 60));
        for (int i = 0; i < 10; ++i)
            s.values[std::size_t(i)] = std::int32_t((k + 37 * i) % 1000);
        const Bytes b = EncodeGraphSample(s);
        std::fwrite(b.data(), 1, b.size(), f);
    }
    std::fclose(f);
    return path;
}

// ru_maxrss is the peak resident size of the whole process, in kilobytes on Linux. It never falls,
// so a later run reports at least the peak of any earlier one.
long MaxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_OpenAndFirstView(benchmark::State& state) {
    const std::string path = MakeRecording(state.range(0));
    SilentMessageSink sink;
    std::size_t points = 0;
    for (auto _ : state) {
        // A new document on each pass, so the whole open and first view are timed every time.
        ViewerDocument doc(ChooseViewerScreen(1920));
        if (!doc.Open(path, GraphKind::Trend, sink))
            state.SkipWithError("open failed");
        doc.PrepareFirstView(sink);
        // Kept from the last pass for the counter.
        points = doc.Points().Count();
        benchmark::DoNotOptimize(points);
    }
    state.counters["samples"] = double(state.range(0));
    state.counters["points"] = double(points);
    // Read after all passes. The peak also covers writing the recording, when it was not already
    // on disk.
    state.counters["max_rss_kB"] = double(MaxRssKb());
}

// Display Whole Data thins a long recording to one screenful: it reads one sample in G.
void BM_WholeDataView(benchmark::State& state) {
    const std::string path = MakeRecording(state.range(0));
    SilentMessageSink sink;
    // The open and the first view happen once, outside the timing, so only ApplySettings is timed.
    ViewerDocument doc(ChooseViewerScreen(1920));
    doc.Open(path, GraphKind::Trend, sink);
    doc.PrepareFirstView(sink);
    ViewerSettings settings;
    settings.wholeData = true;
    settings.gapFactor = 1;
    // The upper range limits are set to 1000 to match the recording.
    for (int i = 0; i < 10; ++i)
        settings.frHigh[std::size_t(i)] = 1000;
    // The same settings are applied on every pass.
    for (auto _ : state)
        doc.ApplySettings(settings, sink);
    state.counters["points"] = double(doc.Points().Count());
}

}  // namespace

// The two lengths, a thousand and a million samples, show whether the cost of opening grows with
// the length of the recording.
BENCHMARK(BM_OpenAndFirstView)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeDataView)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
