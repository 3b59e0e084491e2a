// CPU cost of a single monitoring run between its samples: the run's thread must sleep until
// the next tick (or a stop or operator request) instead of polling a flag. Runs a session with
// a one-second sampling time against an in-memory controller and reports the CPU time of the
// whole process as a share of the wall time (it should stay near zero).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <map>
#include <thread>

#include "monitor/single_session.h"
#include "sio/memory_serial.h"

namespace {

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class QuietSink : public SingleSink {
  public:
    void ShowSeries(const SeriesCaps&) override {}
    void ShowValues(const SingleDisplayUpdate&) override {}
    void ShowCommError() override {}
    void Beep() override {}
    void Repaint(bool) override {}
    void Message(MsgIcon, const std::string&, const std::string&) override {}
    void Ended() override {}
};

// Answers WHO, DMS and DMC of address 1 with seventeen fields.
std::vector<sio::MemorySerialLibrary::Chunk> Answer(const std::string& frame) {
    using namespace std::chrono_literals;
    const std::string head = frame.substr(1, 5);
    std::string reply = "\x02" + head + ",OK";
    if (head == "01WHO")
        reply += ",DR9 0 0031 RE9    ";
    else if (head == "01DMC")
        for (int i = 0; i < 17; ++i)
            reply += ",0123";
    return {{1ms, reply + "\r\n"}};
}

void BM_SingleRunBetweenSamples(benchmark::State& state) {
    sio::MemorySerialLibrary serial;
    serial.SetResponder(Answer);
    CommSettings settings;
    settings.TxDelay = 0;
    SilentMessageSink messages;
    ControllerLink link(serial, settings, messages);
    link.OpenCommPort();
    SingleMoniSetup setup;
    for (int k = 0; k < 5; ++k) {
        setup.digital[k].enabled = 1;
        setup.digital[k].reg = k + 1;
        setup.graph[k].enabled = 1;
        setup.graph[k].reg = k + 10;
        setup.graph[k].frHigh = 1000;
    }
    setup.samplingSeconds = 1;
    QuietSink sink;
    GraphPointList points;
    SingleSession session(link, sink, points);
    SingleSession::Timing timing;
    timing.endPause = std::chrono::milliseconds(0);
    session.SetTiming(timing);
    session.Start(setup, {});
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double c0 = ProcessCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += ProcessCpuSeconds() - c0;
    }
    session.RequestStop();
    session.Join();
    state.counters["cpu_share"] = wall > 0 ? cpu / wall : 0;
    state.counters["points"] = static_cast<double>(points.Count());
}
BENCHMARK(BM_SingleRunBetweenSamples)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
