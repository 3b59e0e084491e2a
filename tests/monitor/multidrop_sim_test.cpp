// The multidrop run end to end: 30 simulated controllers on a pseudo-terminal, one of them
// silent, with input faults, alarms and negative values, and a stop in the middle of a cycle.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "monitor/multidrop_recorder.h"
#include "monitor/multidrop_session.h"
#include "transfer/sim_fixture.h"

using namespace std::chrono_literals;
using Event = RecordingMultidropSink::Event;

namespace {

class MultidropSimTest : public SimLineTest {
  protected:
    void SetUp() override {
        SimLineTest::SetUp();
        for (int address = 1; address <= 30; ++address) {
            AddController(address, "RE9", 0, sim::DefaultOptionBits("RE9"));
            simulator->SetRegister(address, 17, 0);
            simulator->SetRegister(address, 9, 0);
            simulator->SetRegister(address, 1, address * 10);  // PV, one decimal
            simulator->SetRegister(address, 2, address);       // SV as a whole number
        }
        // Rows 1..30 watch addresses 1..30; the first fifteen show two values.
        table.count = 30;
        for (int i = 0; i < 30; ++i) {
            MultiDropRow& row = table.rows[static_cast<std::size_t>(i)];
            char text[16];
            std::snprintf(text, sizeof text, "%02d", i + 1);
            row.address = text;
            row.title = "Zone " + row.address;
            row.register1 = "0001";
            row.contents1 = "PV";
            row.dotPosition1 = 1;
            if (i < 15) {
                row.register2 = "0002";
                row.contents2 = "SV";
                row.hasRegister2 = 1;
            }
        }
    }

    MultiDropTable table;
    TurnLock portLock;
    std::atomic<int> run{0};
    std::atomic<int> active{0};
    RecordingMultidropSink sink;
};

TEST_F(MultidropSimTest, ThirtyControllersWithOneSilentKeepUpdatingAndShowFaultsAndLamps) {
    sim::FaultRule silent;
    silent.address = 7;
    silent.fault = sim::Fault::Silent;
    simulator->AddFault(silent);
    simulator->SetRegister(3, 17, 0x0003);  // burn-out and RJC
    simulator->SetRegister(3, 9, 0x0002);
    simulator->SetRegister(4, 17, 0x0010);  // bit 4 only: no fault
    simulator->SetRegister(5, 9, 0x0005);
    simulator->SetRegister(6, 1, -10);  // FFF6
    simulator->SetRegister(20, 9, 0x0008);

    // The operator stops after three whole cycles (the last row's third texts).
    int lastRowShown = 0;
    sink.onEvent = [&](const Event& e) {
        if (e.kind == Event::Values && e.row == 29 && ++lastRowShown == 3)
            run = 0;
    };
    MultidropSession session(*link, portLock, run, active, sink, {0ms, 0ms});
    ASSERT_TRUE(session.Start(table));
    ASSERT_TRUE(sink.WaitForEnd());
    EXPECT_EQ(session.Cycles(), 3);

    const auto events = sink.Events();
    // Every row is shown once per cycle: the silent one does not hold the others back.
    std::map<int, int> shown;
    for (const Event& e : events) {
        if (e.kind == Event::Values)
            ++shown[e.row];
    }
    for (int row = 0; row < 30; ++row)
        EXPECT_EQ(shown[row], shown[0]) << "row " << row;
    EXPECT_EQ(shown[0], 3);

    using Texts = std::pair<std::string, std::string>;
    EXPECT_EQ(sink.LastValues(6), Texts("Comm ", "Error "));
    EXPECT_EQ(sink.LastValues(2), Texts("RJC ", "Error "));
    EXPECT_EQ(sink.LastValues(3), Texts("4.0 ", "4 "));
    EXPECT_EQ(sink.LastValues(5), Texts("-1.0 ", "6 "));
    EXPECT_EQ(sink.LastValues(0), Texts("1.0 ", "1 "));
    EXPECT_EQ(sink.LastValues(29), Texts("30.0 ", ""));

    int beeps = 0;
    std::map<int, std::vector<int>> lamps;
    for (const Event& e : events) {
        beeps += e.kind == Event::Beep;
        if (e.kind == Event::Lamps)
            lamps[e.row].push_back(e.alarms);
    }
    EXPECT_EQ(beeps, shown[6]);  // one per cycle, for the silent row
    EXPECT_EQ(lamps[4], std::vector<int>{5});
    EXPECT_EQ(lamps[2], std::vector<int>{2});  // alarms show in a fault state too
    EXPECT_EQ(lamps.count(19), 0u);            // 0008 lights none and changes nothing
    EXPECT_EQ(lamps.size(), 2u);

    // The silent controller got two attempts per cycle, the others one.
    EXPECT_EQ(RequestsOf(7, "DRR").size(), 2 * static_cast<std::size_t>(shown[6]));
    EXPECT_EQ(RequestsOf(8, "DRR").size(), static_cast<std::size_t>(shown[7]));
    EXPECT_EQ(RequestsOf(1, "DRR").front(), "01DRR,04,0017,0009,0001,0002");
    EXPECT_EQ(RequestsOf(30, "DRR").front(), "30DRR,03,0017,0009,0001");
}

TEST_F(MultidropSimTest, StoppingMidCycleHandsTheLineToAWaitingTrendWithinOneExchange) {
    // In the second cycle, once row 12 is shown, a trend run asks for the line and the
    // operator stops the run.
    std::thread trend;
    std::atomic<bool> trendGotLine{false};
    std::atomic<std::size_t> requestsAtStop{0}, requestsAtTrend{0};
    const auto totalRequests = [&] {
        std::size_t n = 0;
        for (int a = 1; a <= 30; ++a)
            n += simulator->Requests(a).size();
        return n;
    };
    int row12Shown = 0;
    sink.onEvent = [&](const Event& e) {
        if (e.kind != Event::Values || e.row != 11 || ++row12Shown != 2)
            return;
        trend = std::thread([&] {
            std::lock_guard<TurnLock> guard(portLock);
            requestsAtTrend = totalRequests();
            trendGotLine = true;
        });
        std::this_thread::sleep_for(20ms);  // lets the trend queue; the outcome does not need it
        requestsAtStop = totalRequests();
        run = 0;
    };
    MultidropSession session(*link, portLock, run, active, sink, {0ms, 2000ms});
    ASSERT_TRUE(session.Start(table));
    ASSERT_TRUE(sink.WaitFor([&](const std::vector<Event>&) { return trendGotLine.load(); }));
    // The trend has the line while the run is still in its closing pause.
    EXPECT_TRUE(session.Running());
    ASSERT_TRUE(sink.WaitForEnd());
    trend.join();

    EXPECT_EQ(requestsAtTrend.load(), requestsAtStop.load());
    EXPECT_EQ(simulator->Requests(13).size(), 1u);  // row 13 was not polled a second time
    EXPECT_EQ(simulator->Requests(12).size(), 2u);
}

}  // namespace
