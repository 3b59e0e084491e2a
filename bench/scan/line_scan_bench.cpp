// Wall time of a scan of addresses 1..99 with the default line settings (Tx delay 20 ms,
// Rx wait 40 ticks) against the simulator paced at 9600 baud, with controllers at 1, 3, 5
// and 42: what a technician waits for after Communication > Scan Line.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>

#include "base/files.h"
#include "catalogue/factory.h"
#include "catalogue/models.h"
#include "controller_sim.h"
#include "link/transport.h"
#include "transfer/line_scan.h"

namespace {

void BM_ScanWholeLine(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "tk-bench-scan";
    std::filesystem::create_directories(dir);
    SetStartupDir(dir.string());
    sim::SimulatorOptions options;
    options.baud = 9600;
    options.tickMs = 0;
    sim::Simulator simulator(options);
    for (const sim::ControllerSpec& spec :
         {sim::ControllerSpec{1, "RE9", 0, 0x33}, sim::ControllerSpec{3, "GM7", 1, 0x0B},
          sim::ControllerSpec{5, "RO7", 1, 0x53}, sim::ControllerSpec{42, "DR4", 0, 0}}) {
        simulator.AddController(spec);
    }
    std::string error;
    if (!simulator.Start((dir / "COM1").string(), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CommSettings settings;  // the defaults
    SilentMessageSink sink;
    auto lib = sio::MakeSystemSerialLibrary();
    ControllerLink link(*lib, settings, sink);
    if (link.OpenCommPort() != 1) {
        state.SkipWithError("cannot open the simulated line");
        return;
    }
    std::atomic<bool> cancel{false};
    std::size_t found = 0;
    for (auto _ : state)
        found = ScanLine(link, 1, 99, cancel, nullptr).size();
    state.counters["found"] = static_cast<double>(found);
    link.CloseCommPort();
}
BENCHMARK(BM_ScanWholeLine)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
