// CSV export of a long recording: time per whole export, written bytes and how often the
// progress box is updated (and could be cancelled).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/bytes.h"
#include "graphdata/graph_records.h"
#include "viewer/csv_export.h"
#include "viewer/viewer_document.h"

namespace {

namespace fs = std::filesystem;

// A ten-channel trend recording of `samples` samples with one decimal, written once.
std::string MakeRecording(std::int64_t samples) {
    // Each sample count gets its own file in one temporary folder, such as r1000000.GRT, so that a
    // later run can reuse it.
    const auto dir = fs::temp_directory_path() / "tk_viewer_csv_bench";
    fs::create_directories(dir);
    const std::string path = (dir / ("r" + std::to_string(samples) + ".GRT")).string();
    // A data file of exactly samples times kGraphSampleSize bytes is reused as it is, and one of
    // any other size is rewritten. The header file is not checked.
    if (fs::exists(path) && fs::file_size(path) == std::uintmax_t(samples) * kGraphSampleSize)
        return path;
    TrendGraphHeader header;
    header.channelCount = 10;
    header.title = "bench";
    header.samplingSeconds = 1;
    for (std::size_t i = 0; i < 10; ++i) {
        header.frLow[i] = -500;
        header.frHigh[i] = 15000;
        header.dotPosition[i] = 1;
        header.tags[i] = "ZONE" + std::to_string(i + 1);
    }
    const Bytes h = EncodeTrendGraphHeader(header);
    // The header is written to the separate path that GraphHeaderPath derives from the data path.
    std::FILE* f = std::fopen(GraphHeaderPath(path, GraphKind::Trend).c_str(), "wb");
    std::fwrite(h.data(), 1, h.size(), f);
    std::fclose(f);
    f = std::fopen(path.c_str(), "wb");
    GraphSample s;
    for (std::int64_t k = 0; k < samples; ++k) {
        // Dates and times assume one sample per second. The day advances every 86400 samples and
        // wraps after day 28, and k = 3725 gives 01:02:05.
        s.date = FormatGraphDate(2026, 1, 1 + int(k / 86400 % 28));
        s.time = FormatGraphTime(int(k / 3600 % 24), int(k / 60 % 60), int(k % 60));
        for (int i = 0; i < 10; ++i)
            s.values[std::size_t(i)] = std::int32_t((k * 7 + 373 * i) % 15500 - 500);
        const Bytes b = EncodeGraphSample(s);
        std::fwrite(b.data(), 1, b.size(), f);
    }
    std::fclose(f);
    return path;
}

void BM_ExportCsv(benchmark::State& state) {
    const std::string path = MakeRecording(state.range(0));
    SilentMessageSink sink;
    ViewerDocument doc(ChooseViewerScreen(1920));
    if (!doc.Open(path, GraphKind::Trend, sink)) {
        state.SkipWithError("open failed");
        return;
    }
    doc.PrepareFirstView(sink);
    const auto channels = CsvChannelsOf(doc);
    // Swaps the four-character .GRT suffix for .csv.
    const std::string csv = path.substr(0, path.size() - 4) + ".csv";
    std::int64_t updates = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the callback calls of a single export.
        updates = 0;
        const auto result =
            ExportRecordingCsv(path, channels, csv, [&](std::int64_t, std::int64_t) {
                ++updates;
                return true;
            });
        if (result != CsvExportResult::Done)
            state.SkipWithError("export failed");
    }
    // Measures the file written by the last pass, before it is removed below.
    const double bytes = double(fs::file_size(csv));
    state.counters["samples"] = double(state.range(0));
    state.counters["csv_MB"] = bytes / 1e6;
    state.counters["progress_updates"] = double(updates);
    // kIsRate divides the samples exported over all passes by the elapsed time.
    state.counters["samples_per_s"] = benchmark::Counter(
        double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
    fs::remove(csv);
}

}  // namespace

BENCHMARK(BM_ExportCsv)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
