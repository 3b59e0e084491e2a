// Wall time of one multidrop cycle over 30 controllers of the simulator at 9600 baud, and its
// ratio to the line time of the bytes exchanged (10 bits a byte). The simulator paces its
// replies at the baud rate; the requests cross the pseudo-terminal at once, so two ratios are
// reported: to the reply bytes alone (what this line really paces) and to request and reply
// bytes together (what an RS-485 line would carry). Argument: the Tx delay in ms.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "base/files.h"
#include "controller_sim.h"
#include "link/transport.h"
#include "monitor/multidrop_session.h"

namespace {

constexpr int kRows = 30;
constexpr double kBaud = 9600;

// Counts completed cycles and wakes the benchmark at each.
class CycleSink : public MultidropSink {
  public:
    void ShowValues(int row, const std::string&, const std::string&) override {
        if (row == kRows - 1) {
            {
                std::lock_guard<std::mutex> g(m);
                ++cycles;
            }
            cv.notify_all();
        }
    }
    void ShowLamps(int, int) override {}
    void Beep() override { ++beeps; }
    void Started() override {}
    void Ended() override {}

    void WaitCycles(long n) {
        std::unique_lock<std::mutex> g(m);
        cv.wait(g, [&] { return cycles >= n; });
    }
    std::mutex m;
    std::condition_variable cv;
    long cycles = 0;
    std::atomic<int> beeps{0};
};

void BM_MultidropCycle30(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "tk-bench-multidrop";
    std::filesystem::create_directories(dir);
    SetStartupDir(dir.string());
    sim::SimulatorOptions options;
    options.baud = 9600;
    options.tickMs = 0;
    options.requestHistory = 0;
    sim::Simulator simulator(options);
    std::string error;
    if (!simulator.Start((dir / "COM1").string(), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    MultiDropTable table;
    table.count = kRows;
    for (int a = 1; a <= kRows; ++a) {
        simulator.AddController({a, "RE9", 0, sim::DefaultOptionBits("RE9")});
        MultiDropRow& row = table.rows[static_cast<std::size_t>(a - 1)];
        char text[8];
        std::snprintf(text, sizeof text, "%02d", a);
        row.address = text;
        row.register1 = "0001";
    }
    CommSettings settings;  // 9600 baud
    settings.TxDelay = static_cast<int>(state.range(0));
    SilentMessageSink messages;
    auto serial = sio::MakeSystemSerialLibrary();
    ControllerLink link(*serial, settings, messages);
    if (link.OpenCommPort() != 1) {
        state.SkipWithError("cannot open the simulator's line");
        return;
    }
    TurnLock portLock;
    std::atomic<int> run{0}, active{0};
    CycleSink sink;
    MultidropSession session(link, portLock, run, active, sink,
                             {std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
    session.Start(table);
    sink.WaitCycles(1);  // warm up
    long done = 1;
    double wall = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        sink.WaitCycles(++done);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    run = 0;
    session.Join();
    link.CloseCommPort();
    simulator.Stop();

    // "\x02" "01DRR,03,0017,0009,0001\r\n" and "\x02" "01DRR,OK,xxxx,xxxx,xxxx\r\n".
    const double requestBytes = 26, replyBytes = 26;
    const double replyLine = kRows * replyBytes * 10 / kBaud;
    const double fullLine = kRows * (requestBytes + replyBytes) * 10 / kBaud;
    const double cycle = wall / static_cast<double>(state.iterations());
    state.counters["cycle_ms"] = 1000 * cycle;
    state.counters["reply_line_ms"] = 1000 * replyLine;
    state.counters["ratio_to_replies"] = cycle / replyLine;
    state.counters["full_line_ms"] = 1000 * fullLine;
    state.counters["ratio_to_full_line"] = cycle / fullLine;
    state.counters["failed_rows"] = sink.beeps.load();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MultidropCycle30)
    ->Arg(0)
    ->Arg(20)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
