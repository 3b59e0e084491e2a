// Line scan and compare with controller, end to end against the controller simulator.
#include <gtest/gtest.h>

#include <atomic>

#include "sim_fixture.h"
#include "transfer/compare.h"
#include "transfer/download.h"
#include "transfer/line_scan.h"

using namespace std::chrono_literals;

namespace {

using ScanCompareTest = SimLineTest;

// Records every address the scan reports probing and every hit. When cancelAt is nonzero, probing
// that address raises the same cancel flag the test hands to ScanLine, so the cancel arrives from
// inside a running scan; the default 0 never matches because the scans here start at address 1.
struct RecordingObserver : ScanObserver {
    void Probing(int address) override {
        probed.push_back(address);
        if (cancelAt != 0 && address == cancelAt)
            cancel = true;
    }
    void Found(const ScanHit& hit) override { found.push_back(hit.address); }
    std::vector<int> probed;
    std::vector<int> found;
    int cancelAt = 0;
    std::atomic<bool> cancel{false};
};

TEST_F(ScanCompareTest, ScanListsExactlyTheControllersOnTheLineWithTheirModels) {
    AddController(1, "RE9", 0, 0x33);
    AddController(3, "GM7", 1, 0x0B);
    AddController(5, "RO7", 1, 0x53);
    AddController(42, "DR4", 0, 0);
    RecordingObserver observer;
    // Scans addresses 1 to 99 inclusive, so the hits are expected in ascending address order: 1,
    // 3, 5, 42.
    const std::vector<ScanHit> hits = ScanLine(*link, 1, 99, observer.cancel, &observer);
    ASSERT_EQ(hits.size(), 4u);
    struct Expected {
        int address;
        const char* series;
        const char* model;
        const char* option;
    };
    const Expected expected[] = {
        {1, "DR", "RE9", "-01 : RS485"},
        {3, "GM", "GM7", "/23 (RET,COM,AL1), control code 1"},
        // The box of the order code shows the heating/cooling digit.
        {5, "DR", "RO7", "-1F : RET/RS485/REMOTE"},
        {42, "DR", "DR4", "none"},
    };
    // Each hit must be identified and carry the series, model and option text that the catalogue
    // derives from that controller's type code and option bits.
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].address);
        EXPECT_EQ(hits[i].address, expected[i].address);
        EXPECT_TRUE(hits[i].identified);
        EXPECT_EQ(hits[i].series, expected[i].series);
        EXPECT_EQ(hits[i].modelName, expected[i].model);
        EXPECT_EQ(hits[i].optionText, expected[i].option);
    }
    EXPECT_EQ(observer.found, (std::vector<int>{1, 3, 5, 42}));
    // 99 probes means no address in 1..99 was skipped, not even after a hit.
    EXPECT_EQ(observer.probed.size(), 99u);
    // One attempt per address, and the link's own reply wait is back.
    EXPECT_EQ(RequestsOf(7, "WHO").size(), 1u);
    // Silent addresses produce no message through the link's own sink.
    EXPECT_EQ(linkMessages.records.size(), 0u);
}

TEST_F(ScanCompareTest, ScanCancelStopsWithinOneAddressAndRefusalsAreListed) {
    AddController(2, "RE9", 0, 0x31);
    AddController(4, "RE9", 0, 0x31);
    // Controller 4 refuses its WHO request, so it must still be listed, but as an unidentified hit
    // whose model name shows the refusal.
    simulator->AddFault({4, sim::Fault::Refuse, "WHO", 0, -1});
    RecordingObserver observer;
    observer.cancelAt = 10;
    const std::vector<ScanHit> hits = ScanLine(*link, 1, 99, observer.cancel, &observer);
    // The cancel is raised while address 10 is probed; since 11 is never asked, the flag is
    // checked before each next address. Both controllers lie below 10, so both hits survive.
    EXPECT_EQ(observer.probed.back(), 10);
    EXPECT_TRUE(RequestsOf(11, "WHO").empty());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_TRUE(hits[0].identified);
    EXPECT_FALSE(hits[1].identified);
    EXPECT_EQ(hits[1].modelName, "(refused: ER)");
}

TEST_F(ScanCompareTest, CompareAfterADownloadShowsNoDifferenceThenExactlyTheChangedRegisters) {
    const ConnectedModel id = AddController(1, "RE9", 0, 0x33);
    ParamSet set = FreshSetFor(id);
    set.store[kSV1].value = 250;
    RecordingProgressSink progress;
    RecordingMessageSink messages;
    // Downloads a set whose SV1 is 250, so the controller afterwards holds the same values as the
    // set.
    ASSERT_EQ(DownloadParameters(*link, set, 1, kAllGroups, progress, messages, 20ms), 1);

    // This copy proves below that comparing never writes into the set.
    const ParamSet before = set;
    std::atomic<bool> cancel{false};
    CompareResult same = CompareWithController(*link, set, 1, progress, cancel);
    EXPECT_EQ(same.outcome, CompareResult::kCompared);
    EXPECT_TRUE(same.rows.empty());
    EXPECT_TRUE(same.mismatch.empty());

    // Changes two registers behind the link's back through the simulator, so the compare must
    // report exactly these two, each with the set's value and the controller's value.
    simulator->SetRegister(1, RegisterOf(set.ModelWord, kSV1), 300);
    simulator->SetRegister(1, RegisterOf(set.ModelWord, k1P), set.store[k1P].value + 5);
    RecordingProgressSink progress2;
    CompareResult changed = CompareWithController(*link, set, 1, progress2, cancel);
    EXPECT_EQ(changed.outcome, CompareResult::kCompared);
    ASSERT_EQ(changed.rows.size(), 2u);
    EXPECT_EQ(changed.rows[0].index, k1P);
    EXPECT_EQ(changed.rows[0].controller.value, set.store[k1P].value + 5);
    EXPECT_EQ(changed.rows[1].index, kSV1);
    EXPECT_EQ(changed.rows[1].set.value, 250);
    EXPECT_EQ(changed.rows[1].controller.value, 300);
    // Five percent per step, so the compare reports 20 progress steps.
    EXPECT_EQ(progress2.steps * 5, 100);
    // The current set is never touched.
    EXPECT_EQ(set.store, before.store);
    EXPECT_EQ(set.ModelWord, before.ModelWord);
}

TEST_F(ScanCompareTest, CompareSaysAModelOrOptionMismatchPlainly) {
    AddController(2, "GM7", 1, 0x0B);
    AddController(3, "RO7", 0, 0x12);
    RecordingProgressSink progress;
    std::atomic<bool> cancel{false};

    // Only the identity matters for the set, so the simulated address 9 is irrelevant. An RE9 set
    // against the GM7 at address 2 is a model mismatch, which stops the compare with no rows.
    const ParamSet re9 = FreshSetFor(IdentityOf({9, "RE9", 0, 0x33}));
    CompareResult model = CompareWithController(*link, re9, 2, progress, cancel);
    EXPECT_EQ(model.outcome, CompareResult::kModelMismatch);
    EXPECT_EQ(model.mismatch,
              "Model mismatch: the set is RE9, the controller at address 2 is GM7.");
    EXPECT_TRUE(model.rows.empty());

    // The set's option bits differ from the RO7 at address 3. Unlike a model mismatch, this still
    // compares and only adds an option message.
    const ParamSet ro7 = FreshSetFor(IdentityOf({9, "RO7", 0, 0x11}));
    CompareResult option = CompareWithController(*link, ro7, 3, progress, cancel);
    EXPECT_EQ(option.outcome, CompareResult::kCompared);
    EXPECT_NE(option.mismatch.find("Option mismatch: the set has "), std::string::npos)
        << option.mismatch;
    EXPECT_NE(option.mismatch.find(", the controller at address 3 has "), std::string::npos);
}

TEST_F(ScanCompareTest, CompareCancelledOrWithoutAnswerEndsWithoutTouchingTheLineOrTheSet) {
    const ConnectedModel id = AddController(1, "RE9", 0, 0x33);
    const ParamSet set = FreshSetFor(id);
    RecordingProgressSink progress;
    // The flag is already set before the call, so the compare ends as cancelled without sending
    // even the WHO request.
    std::atomic<bool> cancel{true};
    CompareResult cancelled = CompareWithController(*link, set, 1, progress, cancel);
    EXPECT_EQ(cancelled.outcome, CompareResult::kCancelled);
    EXPECT_TRUE(RequestsOf(1, "WHO").empty());

    cancel = false;
    // No controller answers at address 8, so the compare fails with the upload's no-response text.
    CompareResult silent = CompareWithController(*link, set, 8, progress, cancel);
    EXPECT_EQ(silent.outcome, CompareResult::kFailed);
    EXPECT_EQ(silent.failure,
              "UpLoad Failure ! - No Response\nPlease Check Your Communication Line !");
    // The link works as before: a normal request still goes out.
    CompareResult fine = CompareWithController(*link, set, 1, progress, cancel);
    EXPECT_EQ(fine.outcome, CompareResult::kCompared);
}

}  // namespace
