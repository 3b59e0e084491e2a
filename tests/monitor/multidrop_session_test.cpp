// The multidrop run on a scripted in-memory line: decoding, failed rows, lamps, stopping and
// the hand-over of the port lock.
#include "monitor/multidrop_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "link/frames.h"
#include "monitor/multidrop_recorder.h"
#include "monitor/scripted_line.h"
#include "sio/memory_serial.h"

using namespace std::chrono_literals;
using Event = RecordingMultidropSink::Event;

namespace {

TEST(MultidropDecoding, RepliesBecomeValuesStateTextsAndAlarmBits) {
    MultiDropRow two;
    two.dotPosition1 = 1;
    two.dotPosition2 = 0;
    two.hasRegister2 = 1;
    MultiDropRow one;
    one.dotPosition1 = 3;

    struct Case {
        const char* what;
        const MultiDropRow& row;
        const char* fields;  // after "01DRR,OK"
        const char* value1;
        const char* value2;
        int alarms;
    } cases[] = {
        {"two values", two, ",0000,0000,04D2,FFF6", "123.4 ", "-10 ", 0},
        {"FFF6 with one decimal", two, ",0000,0000,FFF6,0000", "-1.0 ", "0 ", 0},
        {"one register: value 2 empty", one, ",0000,0000,FFFF", "-0.001 ", "", 0},
        {"extremes", two, ",0000,0000,7FFF,8000", "3276.7 ", "-32768 ", 0},
        {"RJC and burn-out together", two, ",0003,0000,04D2,0001", "RJC ", "Error ", 0},
        {"burn-out", one, ",0001,0000,0001", "b.out ", "b.out ", 0},
        {"over and under: over first", two, ",000C,0000,0001,0001", "+over ", "+over ", 0},
        {"under the range", one, ",0008,0000,0001", "-over ", "-over ", 0},
        {"bit 4 alone is no fault", two, ",0010,0000,0064,0002", "10.0 ", "2 ", 0},
        {"alarms 1 and 3", two, ",0000,0005,0001,0001", "0.1 ", "1 ", 5},
        {"bit 3 of the alarms is no lamp", one, ",0000,0008,0001", "0.001 ", "", 0},
        {"lamps also in a fault state", one, ",0002,0007,0001", "RJC ", "Error ", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MultidropReading reading;
        ASSERT_TRUE(DecodeMultidropReply(std::string("\x02"
                                                     "01DRR,OK") +
                                             c.fields + "\r\n",
                                         c.row, reading));
        EXPECT_EQ(reading.value1, c.value1);
        EXPECT_EQ(reading.value2, c.value2);
        EXPECT_EQ(reading.alarmBits, c.alarms);
    }

    // Fields that are not four uppercase hex digits make the reply unusable.
    for (const char* bad : {",00g0,0000,0001,0001", ",0000,000x,0001,0001", ",0000,0000,12 4,0001",
                            ",0000,0000,0001,abcd", ",0000,0000"}) {
        SCOPED_TRACE(bad);
        MultidropReading reading;
        EXPECT_FALSE(DecodeMultidropReply(std::string("\x02"
                                                      "01DRR,OK") +
                                              bad + "\r\n",
                                          two, reading));
    }
    // A damaged file's dot position does not ask for more than three decimals.
    EXPECT_EQ(FormatMultidropValue(1234, 99), "1.234 ");
    EXPECT_EQ(FormatMultidropValue(1234, -5), "1234 ");
}

MultiDropRow Row(const char* address, const char* reg1, int dot1, const char* reg2 = "",
                 int dot2 = 0) {
    MultiDropRow row;
    row.address = address;
    row.title = std::string("Station ") + address;
    row.register1 = reg1;
    row.contents1 = "PV";
    row.dotPosition1 = dot1;
    if (*reg2) {
        row.register2 = reg2;
        row.contents2 = "SV";
        row.dotPosition2 = dot2;
        row.hasRegister2 = 1;
    }
    return row;
}

class MultidropSessionTest : public testing::Test {
  protected:
    void SetUp() override {
        serial.SetResponder([this](const std::string& r) { return line.Reply(r); });
        settings.TxDelay = 0;
        settings.RxWait = 2;  // a silent controller costs 60 ms per attempt
        ASSERT_EQ(link.OpenCommPort(), 1);
    }

    void Use(std::initializer_list<MultiDropRow> rows) {
        table.count = 0;
        for (const MultiDropRow& r : rows)
            table.rows[static_cast<std::size_t>(table.count++)] = r;
    }

    std::unique_ptr<MultidropSession> MakeSession(std::chrono::milliseconds endPause = 0ms) {
        return std::make_unique<MultidropSession>(link, portLock, run, active, sink,
                                                  MultidropSession::Timing{0ms, endPause});
    }

    // Waits until the run completed `cycles` cycles over all rows.
    bool WaitCycles(const MultidropSession& session, long cycles) {
        return sink.WaitFor([&](const std::vector<Event>&) { return session.Cycles() >= cycles; });
    }

    ScriptedLine line;
    sio::MemorySerialLibrary serial;
    CommSettings settings;
    RecordingMessageSink linkMessages;
    ControllerLink link{serial, settings, linkMessages};
    TurnLock portLock;
    std::atomic<int> run{0};
    std::atomic<int> active{0};
    RecordingMultidropSink sink;
    MultiDropTable table;
};

TEST_F(MultidropSessionTest, EveryRowIsPolledInTurnAndASilentRowBeepsOncePerCycle) {
    Use({Row("01", "0001", 1, "0002", 0), Row("02", "0001", 0), Row("03", "0005", 2)});
    line.Set(1, 1, "04D2");
    line.Set(1, 2, "002D");
    line.Set(3, 5, "FF9C");
    line.silent = {2};

    auto session = MakeSession();
    ASSERT_TRUE(session->Start(table));
    ASSERT_TRUE(WaitCycles(*session, 3));
    EXPECT_EQ(run, 1);
    EXPECT_EQ(active, 1);
    session->Stop();
    ASSERT_TRUE(sink.WaitForEnd());
    session->Join();
    EXPECT_EQ(active, 0);

    const auto events = sink.Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().kind, Event::Started);
    EXPECT_EQ(events.back().kind, Event::Ended);

    // The requests of the three rows, built once, repeat in row order; the silent row gets
    // two attempts each cycle.
    const std::vector<std::string> cycle = {"01DRR,04,0017,0009,0001,0002",
                                            "02DRR,03,0017,0009,0001", "02DRR,03,0017,0009,0001",
                                            "03DRR,03,0017,0009,0005"};
    const auto requests = line.Requests();
    ASSERT_GE(requests.size(), 3 * cycle.size());
    for (std::size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(requests[i], cycle[i % cycle.size()]) << i;

    EXPECT_EQ(sink.LastValues(0), (std::pair<std::string, std::string>("123.4 ", "45 ")));
    EXPECT_EQ(sink.LastValues(1), (std::pair<std::string, std::string>("Comm ", "Error ")));
    EXPECT_EQ(sink.LastValues(2), (std::pair<std::string, std::string>("-1.00 ", "")));

    // One beep, right before the silent row's texts, and only for it.
    int beeps = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind != Event::Beep)
            continue;
        ++beeps;
        ASSERT_LT(i + 1, events.size());
        EXPECT_EQ(events[i + 1].kind, Event::Values);
        EXPECT_EQ(events[i + 1].row, 1);
    }
    EXPECT_EQ(beeps, CountValues(events, 1));
    EXPECT_GE(beeps, 3);
}

TEST_F(MultidropSessionTest, LampsAreRedrawnOnlyWhenTheRowsAlarmBitsChange) {
    Use({Row("01", "0001", 0), Row("02", "0001", 0)});
    // Alarm register of address 1 per cycle; address 2 keeps alarm 2 lit throughout.
    const std::vector<std::string> pattern = {"0000", "0000", "0005", "0005", "000D",
                                              "0008", "0008", "0001", "0001"};
    std::atomic<std::size_t> cycleOfRow0{0};
    line.Set(2, 9, "0002");
    line.onRequest = [&](const std::string& request) {
        if (request.substr(1, 2) == "01") {
            const std::size_t k = std::min(cycleOfRow0.load(), pattern.size() - 1);
            line.Set(1, 9, pattern[k]);
            ++cycleOfRow0;
        }
    };
    // The line sets the register after the reply was built, so each reply shows the value set
    // by the request before it: seed the first.
    line.Set(1, 9, "0000");

    auto session = MakeSession();
    ASSERT_TRUE(session->Start(table));
    ASSERT_TRUE(WaitCycles(*session, static_cast<long>(pattern.size()) + 1));
    session->Stop();
    ASSERT_TRUE(sink.WaitForEnd());

    std::map<int, std::vector<int>> lamps;
    for (const Event& e : sink.Events()) {
        if (e.kind == Event::Lamps)
            lamps[e.row].push_back(e.alarms);
    }
    EXPECT_EQ(lamps[0], (std::vector<int>{5, 0, 1}));  // 000D keeps 5; 0008 shows none
    EXPECT_EQ(lamps[1], (std::vector<int>{2}));
}

TEST_F(MultidropSessionTest, AnUnreadableReplyIsRetriedOnceThenShownAsACommunicationError) {
    Use({Row("01", "0001", 0), Row("02", "0001", 0)});
    line.Set(1, 1, "0007");
    // Address 2 answers "OK" with a damaged value on every other request.
    std::atomic<int> count{0};
    line.onRequest = [&](const std::string& request) {
        if (request.substr(1, 2) == "02")
            line.Set(2, 1, (count++ % 2 == 0) ? "0003" : "0g03");
    };
    line.Set(2, 1, "0g03");  // the first reply of address 2 is damaged, the retry is good

    auto session = MakeSession();
    ASSERT_TRUE(session->Start(table));
    ASSERT_TRUE(WaitCycles(*session, 2));
    session->Stop();
    ASSERT_TRUE(sink.WaitForEnd());
    const auto events = sink.Events();
    for (const Event& e : events) {
        EXPECT_NE(e.kind, Event::Beep);
        if (e.kind == Event::Values && e.row == 1) {
            EXPECT_EQ(e.value1, "3 ");
        }
    }

    // Damaged on both attempts: the row shows the communication error and beeps.
    RecordingMultidropSink second;
    line.onRequest = nullptr;
    line.Set(2, 1, "0g03");
    MultidropSession again(link, portLock, run, active, second, {0ms, 0ms});
    ASSERT_TRUE(again.Start(table));
    ASSERT_TRUE(second.WaitFor([&](const std::vector<Event>&) { return again.Cycles() >= 1; }));
    again.Stop();
    ASSERT_TRUE(second.WaitForEnd());
    EXPECT_EQ(second.LastValues(1), (std::pair<std::string, std::string>("Comm ", "Error ")));
    EXPECT_EQ(second.LastValues(0), (std::pair<std::string, std::string>("7 ", "")));
}

TEST_F(MultidropSessionTest, AStopMidCycleIsSeenBeforeTheNextRowAndFreesTheLineAtOnce) {
    Use({Row("01", "0001", 0), Row("02", "0001", 0), Row("03", "0001", 0), Row("04", "0001", 0)});
    // During the second cycle, while row 2 is on the line, a trend run starts waiting for the
    // lock and the operator stops the run.
    std::atomic<int> seen{0};
    std::atomic<bool> trendGotLine{false};
    std::atomic<bool> endedBeforeTrend{false};
    std::thread trend;
    line.onRequest = [&](const std::string& request) {
        if (request.substr(1, 2) == "02" && ++seen == 2) {
            trend = std::thread([&] {
                portLock.lock();
                trendGotLine = true;
                portLock.unlock();
            });
            // Give the trend thread time to queue; the outcome does not depend on it.
            std::this_thread::sleep_for(20ms);
            run = 0;
        }
    };
    sink.onEvent = [&](const Event& e) {
        if (e.kind == Event::Ended && !trendGotLine)
            endedBeforeTrend = true;
    };
    // A long closing pause: the trend must get the line during it, not after it.
    auto session = MakeSession(1000ms);
    ASSERT_TRUE(session->Start(table));
    ASSERT_TRUE(sink.WaitFor([&](const std::vector<Event>&) { return trendGotLine.load(); }));
    EXPECT_EQ(active, 0);
    ASSERT_TRUE(sink.WaitForEnd());
    trend.join();
    EXPECT_FALSE(endedBeforeTrend);

    // Nothing was sent after the request in flight when the stop came.
    const auto requests = line.Requests();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests.back(), "02DRR,03,0017,0009,0001");
    EXPECT_TRUE(portLock.try_lock());
    portLock.unlock();
}

TEST_F(MultidropSessionTest, AStopDuringAFailedAttemptSkipsTheSecondAttempt) {
    Use({Row("01", "0001", 0), Row("02", "0001", 0)});
    line.silent = {2};
    line.onRequest = [&](const std::string& request) {
        if (request.substr(1, 2) == "02")
            run = 0;
    };
    auto session = MakeSession();
    ASSERT_TRUE(session->Start(table));
    ASSERT_TRUE(sink.WaitForEnd());
    EXPECT_EQ(line.Requests(),
              (std::vector<std::string>{"01DRR,03,0017,0009,0001", "02DRR,03,0017,0009,0001"}));
    for (const Event& e : sink.Events()) {
        EXPECT_NE(e.kind, Event::Beep);
        EXPECT_NE(e.row, 1);
    }
}

TEST_F(MultidropSessionTest, ATrendWaitingForTheLineRunsBetweenTwoCyclesNeverInsideOne) {
    Use({Row("01", "0001", 0), Row("02", "0001", 0), Row("03", "0001", 0)});
    std::atomic<bool> trendHolds{false};
    std::atomic<int> overlaps{0};
    std::mutex orderMutex;
    std::vector<std::size_t> requestsAtTrendTurn;  // requests sent before each trend cycle
    line.onRequest = [&](const std::string&) {
        if (trendHolds)
            ++overlaps;
    };
    auto session = MakeSession();
    ASSERT_TRUE(session->Start(table));
    ASSERT_TRUE(WaitCycles(*session, 1));

    // A trend run that samples back to back, as it does while multidrop runs.
    std::thread trend([&] {
        for (int turn = 0; turn < 20; ++turn) {
            std::lock_guard<TurnLock> guard(portLock);
            trendHolds = true;
            {
                std::lock_guard<std::mutex> o(orderMutex);
                requestsAtTrendTurn.push_back(line.Requests().size());
            }
            std::this_thread::sleep_for(1ms);
            trendHolds = false;
        }
    });
    trend.join();  // a starved trend thread would hang here until the test's time-out
    const long cyclesDuringTrend = session->Cycles();
    session->Stop();
    ASSERT_TRUE(sink.WaitForEnd());

    EXPECT_EQ(overlaps, 0);
    ASSERT_EQ(requestsAtTrendTurn.size(), 20u);
    for (std::size_t i = 0; i < requestsAtTrendTurn.size(); ++i) {
        EXPECT_EQ(requestsAtTrendTurn[i] % 3, 0u) << "trend turn " << i << " inside a cycle";
        if (i > 0) {
            // Turns alternate: the multidrop run polled a whole cycle between two trend turns.
            EXPECT_EQ(requestsAtTrendTurn[i] - requestsAtTrendTurn[i - 1], 3u) << i;
        }
    }
    EXPECT_GE(cyclesDuringTrend, 20);
}

TEST_F(MultidropSessionTest, ClosingTheProgramDuringTheStartPauseEndsTheRunWithoutPolling) {
    Use({Row("01", "0001", 0)});
    auto session = std::make_unique<MultidropSession>(
        link, portLock, run, active, sink, MultidropSession::Timing{std::chrono::hours(1), 1000s});
    ASSERT_TRUE(session->Start(table));
    EXPECT_FALSE(session->Start(table));  // one thread per session
    session.reset();                      // returns at once, not after an hour
    const auto events = sink.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Event::Ended);
    EXPECT_TRUE(line.Requests().empty());
    EXPECT_EQ(active, 0);

    MultiDropTable empty;
    MultidropSession idle(link, portLock, run, active, sink);
    EXPECT_FALSE(idle.Start(empty));
}

}  // namespace
