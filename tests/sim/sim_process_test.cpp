// The simulated process: measured value, input state, alarms, program, and how tests steer
// it; and the simulator's life on its link path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "controller_sim.h"
#include "sim/line.h"

namespace {

using sim::Simulator;
using sim::SimulatorOptions;

// tickMs 0 leaves time to explicit Step() calls, which the tests below rely on. The test that lets
// the simulator run by itself raises tickMs to 20. The slow-reply test raises slowReplyMs so that
// a delayed reply outlasts Stop().
constexpr SimulatorOptions kFrozen{.baud = 0, .slowReplyMs = 1000, .tickMs = 0};

// Registers the tests steer the process with.
enum : int {
    // A test that writes this register holds the PV at that value; later steps no longer move it.
    kPv = 1,
    kWorkingSv = 2,
    kSegment = 4,
    kAlarms = 9,
    // Bit 0x4 means over the range and bit 0x8 means under it. Bits written by a test are held, as
    // with 0x3 below.
    kInputState = 17,
    // Bit 0x200 is set while a program runs.
    kStatus = 18,
    // The program tests write 1 here. End action 2 puts it back to 0, which is LOCAL.
    kMode = 100,
    // Writing 1 starts the program. The simulator drops it back to 0 when the program stops.
    kRunStop = 101,
    // Picks which register in the block starting at kSv1 is the working SV: 1 is kSv1, 2 is kSv1 +
    // 1.
    kSvNumber = 300,
    kSv1 = 301,
    // Range high and low bound the PV for the over/under bits of kInputState.
    kRangeHigh = 612,
    kRangeLow = 613,
    // With 1 decimal, values are in tenths, so room temperature 25 reads as 250.
    kDecimals = 614,
};

// The tests treat each Step as one second of process time.
void Steps(Simulator& sim, int n) {
    for (int i = 0; i < n; ++i)
        sim.Step();
}

// Each PV starts at room temperature, 25 or 250 in tenths, and approaches its working SV. A
// heating-only controller cannot go below the room temperature.
TEST(SimProcess, MeasuredValueStartsAtRoomTemperatureAndSettlesOnTheSvInUse) {
    Simulator sim(kFrozen);
    ASSERT_TRUE(sim.AddController({1, "RE9", 0, 0x33}));
    ASSERT_TRUE(sim.AddController({2, "RO7", 1, 0x10}));  // heating and cooling
    ASSERT_TRUE(sim.AddController({3, "RO7", 0, 0x10}));  // heating only
    sim.SetRegister(1, kSv1, 200);
    sim.SetRegister(2, kDecimals, 1);  // tenths: room temperature reads 250
    // SV number 2 makes kSv1 + 1 the working SV, so controller 2 aims at -500 and not at kSv1.
    sim.SetRegister(2, kSvNumber, 2);
    sim.SetRegister(2, kSv1 + 1, -500);
    // This SV is below room temperature, and controller 3 can only heat.
    sim.SetRegister(3, kSv1, -100);
    sim.Step();
    // One second in, each has left room temperature a little towards its SV.
    EXPECT_GT(sim.Register(1, kPv), 25);
    EXPECT_LT(sim.Register(1, kPv), 45);
    // The value is in tenths: after one step it is down from 250 but still above 180, so the
    // approach is gradual.
    EXPECT_LT(sim.Register(2, kPv), 250);
    EXPECT_GT(sim.Register(2, kPv), 180);
    EXPECT_EQ(sim.Register(1, kWorkingSv), 200);
    EXPECT_EQ(sim.Register(2, kWorkingSv), -500);

    // After 11 steps controller 1 is between 60 and 180, still on its way to 200.
    Steps(sim, 10);
    const int rising = sim.Register(1, kPv);
    EXPECT_GT(rising, 60);
    EXPECT_LT(rising, 180);
    // By 211 steps every PV has settled within 3 of where it can reach.
    Steps(sim, 200);
    EXPECT_NEAR(sim.Register(1, kPv), 200, 3);
    EXPECT_NEAR(sim.Register(2, kPv), -500, 3);
    EXPECT_NEAR(sim.Register(3, kPv), 25, 3);  // a heater cannot cool below the room
    // The working SV still reports -100 even though the PV stays at room temperature.
    EXPECT_EQ(sim.Register(3, kWorkingSv), -100);

    // A settled value still moves a little, so a display shows it alive.
    std::set<int> seen;
    for (int i = 0; i < 10; ++i) {
        sim.Step();
        seen.insert(sim.Register(1, kPv));
    }
    // At least two different readings in ten settled steps.
    EXPECT_GT(seen.size(), 1u);
}

// Range 0..100. An SV beyond either end drives the PV out of range, and 200 steps is enough to
// settle.
TEST(SimProcess, InputStateShowsAValueOutsideTheRange) {
    Simulator sim(kFrozen);
    ASSERT_TRUE(sim.AddController({1, "GM4", 4, 0x08}));  // control code 4: heating/cooling
    sim.SetRegister(1, kRangeHigh, 100);
    sim.SetRegister(1, kRangeLow, 0);
    sim.SetRegister(1, kSv1, 150);
    Steps(sim, 200);
    EXPECT_EQ(sim.Register(1, kInputState), 0x4);  // over the range
    // Reaching -50 needs cooling, which control code 4 provides.
    sim.SetRegister(1, kSv1, -50);
    Steps(sim, 200);
    EXPECT_EQ(sim.Register(1, kInputState), 0x8);  // under it
    sim.SetRegister(1, kSv1, 50);
    Steps(sim, 200);
    // Back inside the range both bits clear, so out-of-range is not latched.
    EXPECT_EQ(sim.Register(1, kInputState), 0);
}

// Registers 410..412 hold the types of alarms 1..3 and 416..418 their values. Bit n-1 of kAlarms
// is alarm n.
TEST(SimProcess, AlarmsFollowTheMeasuredValueWithTheirTypes) {
    Simulator sim(kFrozen);
    ASSERT_TRUE(sim.AddController({1, "RE9", 0, 0x33}));
    sim.SetRegister(1, 410, 1);  // alarm 1: PV above 416
    sim.SetRegister(1, 411, 2);  // alarm 2: PV below 417
    sim.SetRegister(1, 412, 7);  // alarm 3: deviation outside 418
    sim.SetRegister(1, 416, 100);
    sim.SetRegister(1, 417, 50);
    sim.SetRegister(1, 418, 20);
    sim.SetRegister(1, 413, 5);  // dead band of alarm 1

    sim.SetRegister(1, kSv1, 200);
    sim.Step();
    // One step in, the PV is near room temperature. It is below 50, so alarm 2 is on, and more
    // than 20 from SV 200, so alarm 3 is on. It is not above 100, so alarm 1 is off.
    EXPECT_EQ(sim.Register(1, kAlarms), 0b110);  // far below SV and below 50
    Steps(sim, 200);
    // At about 200 the PV is above 100 and above 50, and within 20 of the SV, so only alarm 1
    // remains.
    EXPECT_EQ(sim.Register(1, kAlarms), 0b001);  // settled above 100

    // Holding the PV steers the alarms directly; the dead band keeps alarm 1 on just below
    // its value.
    sim.SetRegister(1, kPv, 97);
    // 97 lies within the dead band of 5 below 100, so alarm 1 stays on.
    sim.Step();
    EXPECT_EQ(sim.Register(1, kAlarms) & 1, 1);
    // 90 is below 100 - 5, so alarm 1 clears.
    sim.SetRegister(1, kPv, 90);
    sim.Step();
    EXPECT_EQ(sim.Register(1, kAlarms) & 1, 0);
    // The held PV did not drift back towards the SV during the step.
    EXPECT_EQ(sim.Register(1, kPv), 90);
}

// With range high 100 and SV 300, the process on its own would set the over-range bit and change
// alarms and status. The written values must survive 200 steps.
TEST(SimProcess, RegistersSetByATestAreHeldAgainstTheProcess) {
    Simulator sim(kFrozen);
    ASSERT_TRUE(sim.AddController({1, "DR4", 0, 0}));
    sim.SetRegister(1, kRangeHigh, 100);
    sim.SetRegister(1, kSv1, 300);
    sim.SetRegister(1, kInputState, 0x3);  // burn-out and RJC error together
    sim.SetRegister(1, kAlarms, 0x5);
    sim.SetRegister(1, kStatus, 0x200);
    Steps(sim, 200);
    EXPECT_EQ(sim.Register(1, kInputState), 0x3);
    EXPECT_EQ(sim.Register(1, kAlarms), 0x5);
    EXPECT_EQ(sim.Register(1, kStatus), 0x200);
}

// Two segments: up to 100 in 10 time units, hold 100 for 10; segment 3 ends the program.
void LoadProgram(Simulator& sim, int endAction) {
    // Registers 203/204 and 205/206 are the SV and time of segments 1 and 2.
    sim.SetRegister(1, 202, 0);  // start SV
    sim.SetRegister(1, 203, 100);
    sim.SetRegister(1, 204, 10);
    sim.SetRegister(1, 205, 100);
    sim.SetRegister(1, 206, 10);
    // A time of -1 for segment 3 is what ends the walk after segment 2.
    sim.SetRegister(1, 208, -1);
    // End action: 0 reset, 1 repeat, 2 stop and go to LOCAL, 3 hold.
    sim.SetRegister(1, 223, endAction);
    // SV1 is where the reset and stop endings return the working SV.
    sim.SetRegister(1, kSv1, 40);
    sim.SetRegister(1, kMode, 1);
}

// The program runs 20 units, one per step. At step 5 the ramp from 0 to 100 over 10 gives 50. At
// step 15 segment 2 holds 100. At step 25 the program has ended.
TEST(SimProcess, ProgramWalksItsSegmentsAndEndsAsItsEndActionSays) {
    struct Case {
        int endAction;
        bool runsAfter;
        int modeAfter;
        int svAfter;
    };
    const Case cases[] = {
        {0, false, 1, 40},  // reset: back to SV1
        {1, true, 1, 50},   // repeat: 25 units in, the next round ramps again
        {2, false, 0, 40},  // stop and go to LOCAL
        {3, true, 1, 100},  // hold the last SV
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endAction);
        Simulator sim(kFrozen);
        ASSERT_TRUE(sim.AddController({1, "RE9", 0, 0x33}));
        LoadProgram(sim, c.endAction);
        sim.SetRegister(1, kRunStop, 1);
        // 5 of 10 units into the ramp from 0 to 100: working SV 50.
        Steps(sim, 5);
        EXPECT_EQ(sim.Register(1, kStatus) & 0x200, 0x200);
        EXPECT_EQ(sim.Register(1, kSegment), 1);
        EXPECT_EQ(sim.Register(1, kWorkingSv), 50);
        Steps(sim, 10);
        EXPECT_EQ(sim.Register(1, kSegment), 2);
        EXPECT_EQ(sim.Register(1, kWorkingSv), 100);
        // Step 25 is 5 units past the end. For repeat that is 5 units into the next ramp: SV 50.
        Steps(sim, 10);
        EXPECT_EQ((sim.Register(1, kStatus) & 0x200) != 0, c.runsAfter);
        EXPECT_EQ(sim.Register(1, kRunStop), c.runsAfter ? 1 : 0);
        EXPECT_EQ(sim.Register(1, kMode), c.modeAfter);
        EXPECT_EQ(sim.Register(1, kWorkingSv), c.svAfter);
    }
}

// No segment time is set, so all are 0. Repeat could otherwise loop without time passing.
TEST(SimProcess, ProgramWithoutAnyTimeEndsInsteadOfSpinning) {
    Simulator sim(kFrozen);
    ASSERT_TRUE(sim.AddController({1, "RE9", 0, 0x33}));
    sim.SetRegister(1, 223, 1);  // repeat, but every segment is 0 long
    sim.SetRegister(1, kRunStop, 1);
    sim.Step();
    EXPECT_EQ(sim.Register(1, kStatus) & 0x200, 0);
    EXPECT_EQ(sim.Register(1, kRunStop), 0);
}

// The seed callback runs only for controllers added after it is set, so controller 1 keeps 0 in
// register 610.
TEST(SimProcess, InitialRegistersSeedControllersAddedAfterwards) {
    Simulator sim(kFrozen);
    ASSERT_TRUE(sim.AddController({1, "RE9", 0, 0x33}));
    sim.SetInitialRegisters([](const sim::ControllerSpec& spec) {
        return std::vector<std::pair<int, int>>{{610, spec.address}, {kSv1, 70000}};
    });
    ASSERT_TRUE(sim.AddController({2, "GM7", 1, 0x0B}));
    EXPECT_EQ(sim.Register(1, 610), 0);
    EXPECT_EQ(sim.Register(2, 610), 2);
    // 70000 wraps to 4464.
    EXPECT_EQ(sim.Register(2, kSv1), 70000 - 65536);  // a register holds 16 bits
    // Adding at the same address replaces the controller.
    ASSERT_TRUE(sim.AddController({1, "RO7", 0, 0x10}));
    EXPECT_EQ(sim.Register(1, 610), 1);
}

TEST(SimProcess, UnknownModelsAndAddressesAreRefused) {
    Simulator sim(kFrozen);
    EXPECT_FALSE(sim.AddController({1, "VA101", 0, 0}));
    // AddController is case-sensitive on the model, unlike ParseControllerArg.
    EXPECT_FALSE(sim.AddController({1, "re9", 0, 0}));
    // Addresses 0 and 100 are refused; 1 and 99 are used elsewhere.
    EXPECT_FALSE(sim.AddController({0, "RE9", 0, 0}));
    EXPECT_FALSE(sim.AddController({100, "RE9", 0, 0}));
    // A register of a controller that was never added reads 0.
    EXPECT_EQ(sim.Register(1, 1), 0);
}

TEST(SimProcess, TheRunningSimulatorMovesTheProcessByItself) {
    SimulatorOptions options = kFrozen;
    // With a 20 ms tick the process advances without any Step call once started.
    options.tickMs = 20;
    Simulator sim(options);
    ASSERT_TRUE(sim.AddController({1, "RE9", 0, 0x33}));
    sim.SetRegister(1, kSv1, 1000);
    const std::filesystem::path folder = simtest::TempFolder();
    std::string error;
    ASSERT_TRUE(sim.Start((folder / "COM1").string(), &error)) << error;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls for up to 10 seconds for the PV to pass 100 on its way to SV 1000.
    while (sim.Register(1, kPv) < 100 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(sim.Register(1, kPv), 100);
    sim.Stop();
    std::filesystem::remove_all(folder);
}

// --- the link --------------------------------------------------------------------------------

class SimLinkTest : public ::testing::Test {
  protected:
    // Each test gets a fresh temp folder with COM1 as the link path inside it. TearDown deletes
    // the folder and any link left in it.
    void SetUp() override {
        folder_ = simtest::TempFolder();
        ASSERT_FALSE(folder_.empty());
        link_ = (folder_ / "COM1").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Uses the error_code overloads, so a missing path or a non-link yields false instead of
    // throwing.
    bool IsLinkTo(const std::string& target) {
        std::error_code ec;
        return std::filesystem::is_symlink(link_, ec) &&
               std::filesystem::read_symlink(link_, ec).string() == target;
    }
    std::filesystem::path folder_;
    std::string link_;
};

TEST_F(SimLinkTest, StartLinksTheDeviceAndStopRemovesTheLink) {
    Simulator sim(kFrozen);
    ASSERT_TRUE(sim.AddController({1, "RE9", 0, 0x33}));
    std::string error;
    ASSERT_TRUE(sim.Start(link_, &error)) << error;
    EXPECT_TRUE(sim.Running());
    EXPECT_TRUE(IsLinkTo(sim.DevicePath()));
    // A running simulator refuses a second Start and explains why in error.
    EXPECT_FALSE(sim.Start(link_, &error));  // one line per simulator
    EXPECT_FALSE(error.empty());
    {
        simtest::Line line(link_);
        EXPECT_NE(line.Exchange("01WHO").bytes.find("OK"), std::string::npos);
    }
    // The line stays up when the PC side closes and opens the port again.
    {
        simtest::Line line(link_);
        EXPECT_NE(line.Exchange("01WHO").bytes.find("OK"), std::string::npos);
    }
    sim.Stop();
    EXPECT_FALSE(sim.Running());
    // symlink_status inspects the link itself, so even a dangling link would count as still
    // present.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link_)));
    sim.Stop();  // twice is harmless

    // It can start again on the same path.
    ASSERT_TRUE(sim.Start(link_, &error)) << error;
    simtest::Line line(link_);
    EXPECT_NE(line.Exchange("01WHO").bytes.find("OK"), std::string::npos);
}

TEST_F(SimLinkTest, AStaleLinkIsReplacedButAFileIsLeftAlone) {
    // A dangling link, as a crashed run might leave.
    std::filesystem::create_symlink("/dev/pts/no-such-device", link_);
    Simulator sim(kFrozen);
    std::string error;
    ASSERT_TRUE(sim.Start(link_, &error)) << error;
    EXPECT_TRUE(IsLinkTo(sim.DevicePath()));
    sim.Stop();

    // A regular file in place of the link; Start must refuse it and not overwrite it.
    std::ofstream(link_) << "keep me";
    EXPECT_FALSE(sim.Start(link_, &error));
    EXPECT_NE(error.find("not a symbolic link"), std::string::npos) << error;
    EXPECT_FALSE(sim.Running());
    std::ifstream in(link_);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep me");
}

// The second Start retargets the link. first.Stop must not remove it while it points at the second
// device.
TEST_F(SimLinkTest, StopLeavesALinkThatAnotherSimulatorTookOver) {
    Simulator first(kFrozen), second(kFrozen);
    std::string error;
    ASSERT_TRUE(first.Start(link_, &error)) << error;
    ASSERT_TRUE(second.Start(link_, &error)) << error;
    first.Stop();
    EXPECT_TRUE(IsLinkTo(second.DevicePath()));
    second.Stop();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link_)));
}

TEST_F(SimLinkTest, StopDoesNotWaitForASlowReply) {
    SimulatorOptions options = kFrozen;
    options.slowReplyMs = 20000;
    Simulator sim(options);
    ASSERT_TRUE(sim.AddController({1, "RE9", 0, 0x33}));
    // The fault slows replies for address 1 for every command. -1 is the remaining count the
    // parser also produces.
    sim.AddFault({1, sim::Fault::SlowReply, "", 0, -1});
    std::string error;
    ASSERT_TRUE(sim.Start(link_, &error)) << error;
    simtest::Line line(link_);
    // The 300 ms read times out long before the 20 s delayed reply.
    EXPECT_EQ(line.Exchange("01WHO", 300).bytes, "");
    const auto start = std::chrono::steady_clock::now();
    sim.Stop();
    // Stop returns within 3 seconds despite a reply pending for 20.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

}  // namespace
