// CPU cost of waiting for a silent controller: ReceiveFrame blocks on the port until its
// first-byte deadline. Reports the CPU time the whole process used as a share of the wall time
// of the waits (it should stay near zero: the wait must block, not spin).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/files.h"
#include "link/transport.h"

namespace {

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_SilentControllerWait(benchmark::State& state) {
    // A pseudo-terminal stands for the port; nobody answers on its other end.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    const auto dir = std::filesystem::temp_directory_path() / "tk-bench-receive";
    std::filesystem::create_directories(dir);
    const auto link = dir / "COM1";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(ptsname(master), link);
    SetStartupDir(dir.string());

    CommSettings settings;
    settings.RxWait = static_cast<int>(state.range(0));
    SilentMessageSink sink;
    auto lib = sio::MakeSystemSerialLibrary();
    ControllerLink port(*lib, settings, sink);
    if (port.OpenCommPort() != 1) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double c0 = ProcessCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        const int result = port.ReceiveFrame();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += ProcessCpuSeconds() - c0;
        benchmark::DoNotOptimize(result);
    }
    state.counters["cpu_share_pct"] = wall > 0 ? 100.0 * cpu / wall : 0;
    state.counters["wait_ms"] = 1000.0 * wall / static_cast<double>(state.iterations());
    port.CloseCommPort();
    close(master);
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_SilentControllerWait)
    ->Arg(40)
    ->Arg(5)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
