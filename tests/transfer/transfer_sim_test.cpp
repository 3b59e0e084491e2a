// Upload and download end to end against the controller simulator.
#include <gtest/gtest.h>

#include <cstdio>

#include "link/frames.h"
#include "sim_fixture.h"
#include "transfer/download.h"
#include "transfer/upload.h"

using namespace std::chrono_literals;

namespace {

// Passed as the pause argument of every DownloadParameters call in this file; the batch comment
// further down puts a pause after the input type batch, so a short value keeps each run quick.
constexpr auto kShortPause = 20ms;

// Flattens each recorded message into "title|text" so that a whole message sequence compares as
// one vector, and a failed expectation prints every message in order.
std::vector<std::string> Summary(const RecordingMessageSink& sink) {
    std::vector<std::string> out;
    for (const auto& r : sink.records)
        out.push_back(r.title + "|" + r.text);
    return out;
}

// The upload's no-response message in Summary form; tests below expect it after a refused upload
// read, and from both directions when nobody answers at the address.
const std::string kNoResponse =
    "UpLoad Error !|UpLoad Failure ! - No Response\nPlease Check Your Communication Line !";

// The whole set as comparable text, so that a failed expectation shows what differs.
void ExpectSameSet(const ParamSet& actual, const ParamSet& expected) {
    EXPECT_EQ(actual.ModelWord, expected.ModelWord);
    EXPECT_EQ(actual.OptionWord, expected.OptionWord);
    EXPECT_EQ(actual.OptionCode, expected.OptionCode);
    EXPECT_EQ(actual.ModelIndex, expected.ModelIndex);
    EXPECT_EQ(actual.ModelName, expected.ModelName);
    EXPECT_EQ(actual.InputType, expected.InputType);
    EXPECT_EQ(actual.ActiveRange, expected.ActiveRange);
    EXPECT_EQ(actual.PendingRange, expected.PendingRange);
    // Entries are compared one index at a time, with the index streamed into the failure, so a
    // mismatch names the entry instead of dumping both arrays.
    for (int i = 0; i < kParamCount; ++i) {
        EXPECT_EQ(actual.store[i], expected.store[i]) << "store " << i;
        EXPECT_EQ(actual.buffer[i], expected.buffer[i]) << "buffer " << i;
    }
}

using TransferSimTest = SimLineTest;

// maxWrites is an upper bound on the number of DWR requests the download may send to that
// controller.
struct DownloadCase {
    const char* model;
    int typeCode;
    unsigned bits;
    std::size_t maxWrites;
};

// Each case gets its own address, starting at 1, so RequestsOf and Register see only that
// controller's traffic and registers.
TEST_F(TransferSimTest, DownloadOfAFreshSetWritesEveryPresentRegisterAndNothingElse) {
    const DownloadCase cases[] = {
        {"RE9", 0, 0x33, 14},
        {"RO7", 1, 0x53, 14},
        {"GM7", 1, 0x0B, 12},
        {"RI9", 6, 0x7F, 12},
    };
    // Registers the download leaves alone are expected to still read this value, so seedAll must
    // be set before any AddController below.
    constexpr int kSentinel = 0x5A5A;
    seedAll = kSentinel;
    int address = 1;
    for (const DownloadCase& c : cases) {
        SCOPED_TRACE(c.model);
        const ConnectedModel id = AddController(address, c.model, c.typeCode, c.bits);
        ParamSet set = FreshSetFor(id);
        // Values outside the 16-bit range travel as their low 16 bits.
        set.store[kSV1].value = -1;
        // 40000 is above the int16 maximum of 32767; its low 16 bits read back signed as 40000 -
        // 65536 = -25536.
        set.store[k1P].value = 40000;
        // Kept to prove at the end that DownloadParameters did not touch the set it was given.
        const ParamSet before = set;

        RecordingProgressSink progress;
        RecordingMessageSink messages;
        EXPECT_EQ(
            DownloadParameters(*link, set, address, kAllGroups, progress, messages, kShortPause),
            1);
        EXPECT_EQ(Summary(messages), std::vector<std::string>{"DownLoad OK|DownLoad Success !"});
        EXPECT_EQ(messages.records[0].icon, MsgIcon::Exclamation);
        // The bar must reach exactly 100 in steps of ten.
        EXPECT_EQ(progress.steps * 10, 100);

        const bool gm = SeriesOf(set.ModelWord) == kSeriesGM;
        for (int i = 0; i < kParamCount; ++i) {
            const int reg = RegisterOf(set.ModelWord, i);
            // OUT is never written to a GM controller.
            const bool written = set.store[i].present && !(gm && i == kOUT);
            // The cast mirrors the 16-bit register: -1 stays -1 and 40000 becomes -25536; an entry
            // that is absent, or OUT on a GM, must still hold the sentinel.
            const int expected =
                written ? static_cast<std::int16_t>(set.store[i].value) : kSentinel;
            EXPECT_EQ(simulator->Register(address, reg), expected) << "index " << i;
        }
        EXPECT_EQ(simulator->Register(address, RegisterOf(set.ModelWord, kSV1)), -1);
        EXPECT_EQ(simulator->Register(address, RegisterOf(set.ModelWord, k1P)),
                  static_cast<std::int16_t>(40000 & 0xFFFF));

        // Every DWR request text sent to this address, in send order.
        const auto writes = RequestsOf(address, "DWR");
        EXPECT_LE(writes.size(), c.maxWrites);
        for (const std::string& w : writes) {
            if (gm) {
                // Per the failure message, a request carrying the register field 0600 counts as an
                // OUT write.
                EXPECT_EQ(w.find(",0600,"), std::string::npos) << "OUT sent to GM: " << w;
            }
        }
        // The input type goes alone, first.
        ASSERT_FALSE(writes.empty());
        // The address as two decimal digits, e.g. 1 gives "01"; the expected first request is then
        // "01DWR,01,0610,<hex INP>", which is one register with the INP value.
        char prefix[4];
        std::snprintf(prefix, sizeof prefix, "%02d", address);
        EXPECT_EQ(writes.front(),
                  std::string(prefix) + "DWR,01,0610," + HexWord(set.store[kINP].value));
        // The set itself is never changed by a download.
        ExpectSameSet(set, before);
        // The next case gets a fresh address, so requests from earlier cases never mix in.
        ++address;
    }
}

// The register numbers of one DWR request, in request order.
std::vector<int> WrittenRegisters(const std::string& request) {
    // A request is "aaDWR,nn" (8 characters) followed by 10 characters per register.
    std::vector<int> out;
    // "aaDWR,nn" then ",rrrr,vvvv" per register.
    for (std::size_t at = 8; at + 10 <= request.size(); at += 10)
        out.push_back(std::stoi(request.substr(at + 1, 4)));
    return out;
}

TEST_F(TransferSimTest, DownloadWritesEachGroupInItsBatchesInOrder) {
    struct Batch {
        int first;
        int last;
    };
    // INP alone (then the pause); OUT alone; RET alone between the alarms and its range.
    const Batch batches[] = {{0, 0},   {1, 3},   {4, 6},   {7, 9},   {10, 10}, {11, 24}, {25, 27},
                             {28, 37}, {38, 38}, {39, 40}, {46, 73}, {41, 45}, {74, 77}, {78, 103}};
    struct Case {
        const char* model;
        int typeCode;
        unsigned bits;
    };
    const Case cases[] = {{"RO7", 1, 0x53}, {"RE9", 0, 0x7F}, {"RI9", 6, 0x7F}, {"GM4", 1, 0x18}};
    int address = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const ParamSet set = FreshSetFor(AddController(address, c.model, c.typeCode, c.bits));
        const bool gm = SeriesOf(set.ModelWord) == kSeriesGM;
        std::vector<std::vector<int>> expected;
        for (const Batch& b : batches) {
            // A GM gets neither its OUT batch nor the 78..103 batch, which is LEVEL 1-2 and is
            // left out of the groups below.
            if (gm && (b.first == kOUT || b.first == 78))
                continue;
            std::vector<int> regs;
            for (int i = b.first; i <= b.last; ++i) {
                if (set.store[i].present)
                    regs.push_back(RegisterOf(set.ModelWord, i));
            }
            // A batch with no present entry sends no request at all, so it adds no expected row.
            if (!regs.empty())
                expected.push_back(regs);
        }
        RecordingProgressSink progress;
        RecordingMessageSink messages;
        // LEVEL 1-2 is not asked of a GM, which matches both the skipped batch above and the
        // shorter progress list below.
        const int groups = gm ? kAllGroups & ~kGroupLevel12 : kAllGroups;
        ASSERT_EQ(DownloadParameters(*link, set, address, groups, progress, messages, kShortPause),
                  1);
        std::vector<std::vector<int>> written;
        for (const std::string& w : RequestsOf(address, "DWR"))
            written.push_back(WrittenRegisters(w));
        EXPECT_EQ(written, expected);
        // One progress text for the identity read, then one per group in the order the groups are
        // written.
        std::vector<std::string> texts = {"Reading Model Type", "DownLoad Parameter in LEVEL 3",
                                          "DownLoad Parameter in LEVEL 2-1",
                                          "DownLoad Parameter in LEVEL 2-2",
                                          "DownLoad Parameter in LEVEL 1-1"};
        if (!gm)
            texts.push_back("DownLoad Parameter in LEVEL 1-2");
        EXPECT_EQ(progress.texts, texts);
        ++address;
    }
}

// Each case builds the set from one identity while a different controller answers at the same
// address; the download must return 0 after a single WHO and no DWR.
TEST_F(TransferSimTest, DownloadStopsBeforeAnyWriteWhenModelOrOptionsDiffer) {
    struct Case {
        const char* setModel;
        int setType;
        unsigned setBits;
        const char* controllerModel;
        int controllerType;
        unsigned controllerBits;
        const char* message;
    };
    const Case cases[] = {
        {"RE9", 0, 0x31, "RO7", 0, 0x10,
         "Downloading Failure !|Stop DownLoading !\nModel Type Mismatch Between Current Model "
         "and Connected One !"},
        // RO7 with option digit 1 (RET) against one with digit 2 (RS485).
        {"RO7", 0, 0x11, "RO7", 0, 0x12,
         "Downloading Failure !|Stop DownLoading !\nOption Type Mismatch Between Current Model "
         "and Connected One !"},
        // Only the heating/cooling type differs (bit 15).
        {"RO7", 1, 0x11, "RO7", 0, 0x11,
         "Downloading Failure !|Stop DownLoading !\nOption Type Mismatch Between Current Model "
         "and Connected One !"},
    };
    int address = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The set's identity comes from this spec, while the controller answering at the address
        // comes from the AddController call below.
        const ConnectedModel setId =
            IdentityOf(sim::ControllerSpec{address, c.setModel, c.setType, c.setBits});
        AddController(address, c.controllerModel, c.controllerType, c.controllerBits);
        const ParamSet set = FreshSetFor(setId);
        RecordingProgressSink progress;
        RecordingMessageSink messages;
        EXPECT_EQ(
            DownloadParameters(*link, set, address, kAllGroups, progress, messages, kShortPause),
            0);
        EXPECT_EQ(Summary(messages), std::vector<std::string>{c.message});
        EXPECT_EQ(messages.records[0].icon, MsgIcon::Error);
        EXPECT_TRUE(RequestsOf(address, "DWR").empty());
        // Exactly one identity request, so the mismatch is found from that single WHO reply and is
        // not retried.
        EXPECT_EQ(RequestsOf(address, "WHO").size(), 1u);
        ++address;
    }
}

// The fault makes the controller at 3 refuse DWR requests that carry register 410; LEVEL 3 goes
// through first, then the download stops at the first LEVEL 2-1 batch.
TEST_F(TransferSimTest, RefusedLevel21BatchShowsBothMessagesInOrderAfterLevel3WasWritten) {
    constexpr int kSentinel = 0x1234;
    seedAll = kSentinel;
    const ConnectedModel id = AddController(3, "RE9", 0, 0x31);
    simulator->AddFault({3, sim::Fault::Refuse, "DWR", 410, -1});
    ParamSet set = FreshSetFor(id);
    RecordingProgressSink progress;
    RecordingMessageSink messages;
    // Failure gives 0 and two messages: the link-level no-response message, then the one naming
    // the group that could not be written.
    EXPECT_EQ(DownloadParameters(*link, set, 3, kAllGroups, progress, messages, kShortPause), 0);
    EXPECT_EQ(Summary(messages),
              (std::vector<std::string>{
                  "DownLoad Error !|DownLoad Failure ! - No Response\nPlease Check Your "
                  "Communication Line !",
                  "Download Failure !|Could Not Progress Download !\nLEVEL 2 : Heater Break Out, "
                  "Alarm and Transfer Group"}));
    // Indices 0..24 are LEVEL 3, the first group written, so every present one must already hold
    // the set's value.
    for (int i = 0; i <= 24; ++i) {
        if (!set.store[i].present)
            continue;
        EXPECT_EQ(simulator->Register(3, RegisterOf(set.ModelWord, i)),
                  static_cast<std::int16_t>(set.store[i].value))
            << "LEVEL 3 index " << i;
    }
    // Nothing after the refused batch was sent: the alarm dead bands and the later groups.
    EXPECT_EQ(simulator->Register(3, RegisterOf(set.ModelWord, kA1DB)), kSentinel);
    EXPECT_EQ(simulator->Register(3, RegisterOf(set.ModelWord, k1P)), kSentinel);
    // The refused batch was tried twice.
    int tries = 0;
    // Each DWR request that contains the register field 0410 counts as one try.
    for (const std::string& w : RequestsOf(3, "DWR"))
        tries += w.find(",0410,") != std::string::npos;
    EXPECT_EQ(tries, 2);
}

// With only LEVEL 1-2 chosen, its 26 entries (78..103) go in one request: "04DWR,26,…" is address
// 04 followed by a count of 26 registers.
TEST_F(TransferSimTest, ChosenGroupsOnlyAndProgramGroupInOneRequest) {
    const ConnectedModel id = AddController(4, "RE9", 0, 0x31);
    const ParamSet set = FreshSetFor(id);
    RecordingProgressSink progress;
    RecordingMessageSink messages;
    EXPECT_EQ(DownloadParameters(*link, set, 4, kGroupLevel12, progress, messages, kShortPause), 1);
    const auto writes = RequestsOf(4, "DWR");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].substr(0, 11), "04DWR,26,02");
    EXPECT_EQ(progress.texts,
              (std::vector<std::string>{"Reading Model Type", "DownLoad Parameter in LEVEL 1-2"}));
    // One group gives 10 steps, and only the LEVEL 1-2 text follows the identity read.
    EXPECT_EQ(progress.steps, 10);
}

TEST_F(TransferSimTest, GroupsWithoutAPresentEntrySendNothingAndCountAsWritten) {
    // A GM7 without options has none of the alarm, heater break or retransmission entries.
    const ConnectedModel id = AddController(7, "GM7", 1, 0x00);
    const ParamSet set = FreshSetFor(id);
    RecordingProgressSink progress;
    RecordingMessageSink messages;
    // A group with nothing to send still returns 1 and reports success, with no DWR request on the
    // line.
    EXPECT_EQ(DownloadParameters(*link, set, 7, kGroupLevel21, progress, messages, kShortPause), 1);
    EXPECT_TRUE(RequestsOf(7, "DWR").empty());
    EXPECT_EQ(Summary(messages), std::vector<std::string>{"DownLoad OK|DownLoad Success !"});
}

// lastIndex is the highest descriptor index the upload reads; drrCount is the expected number of
// DRR requests; barEnd is where the bar stops, counted in steps of 5.
struct UploadCase {
    const char* model;
    int typeCode;
    unsigned bits;
    int lastIndex;  // the last index read
    int drrCount;
    int barEnd;
};

// DR-type models read six groups up to index 103 and end at 100 (20 steps); GM models read five up
// to 77 and end at 85 (17 steps).
TEST_F(TransferSimTest, UploadReadsEveryGroupAndEndsTheBarAt100ForDrAnd85ForGm) {
    const UploadCase cases[] = {
        {"RE9", 0, 0x33, 103, 6, 100},
        {"DR2", 1, 0x31, 103, 6, 100},
        {"GM7", 1, 0x0B, 77, 5, 85},
        {"GM4", 1, 0x18, 77, 5, 85},
    };
    int address = 20;
    for (const UploadCase& c : cases) {
        SCOPED_TRACE(c.model);
        const ConnectedModel id = AddController(address, c.model, c.typeCode, c.bits);
        // Starts as a default set, so the identity fields and values checked below can only come
        // from the upload.
        ParamSet set;
        RecordingProgressSink progress;
        RecordingMessageSink messages;
        EXPECT_EQ(UploadParameters(*link, set, address, progress, messages), 1);
        EXPECT_EQ(Summary(messages), std::vector<std::string>{"UpLoad OK|Upload Success!"});
        EXPECT_EQ(progress.steps * 5, c.barEnd);
        EXPECT_EQ(static_cast<int>(RequestsOf(address, "DRR").size()), c.drrCount);
        EXPECT_EQ(set.ModelWord, id.modelWord);
        EXPECT_EQ(set.OptionWord, id.optionWord);
        EXPECT_EQ(set.OptionCode, id.optionCode);
        EXPECT_EQ(set.ModelIndex, id.modelIndex);
        EXPECT_EQ(set.ModelName, ModelNameOf(id.modelIndex));
        // Every value read must equal the simulator register at the address given by the uploaded
        // ModelWord.
        for (int i = 0; i <= c.lastIndex; ++i) {
            EXPECT_EQ(set.store[i].value,
                      simulator->Register(address, RegisterOf(set.ModelWord, i)))
                << "index " << i;
        }
        // Factory ZONE is 0: the second and third PID groups' reference points do not apply.
        EXPECT_EQ(set.store[kZONE].value, 0);
        EXPECT_EQ(set.store[k1RP].active, 0);
        EXPECT_EQ(set.store[k2RP].active, 0);
        ++address;
    }
}

TEST_F(TransferSimTest, UploadOfAChangedGm7TakesItsValuesAndDerivesTheLinearRange) {
    const ConnectedModel id = AddController(5, "GM7", 1, 0x0B);
    const ParamSet fresh = FreshSetFor(id);
    // Writes one controller register by descriptor index, mapped through the GM7's model word.
    auto set_reg = [&](int index, int value) {
        simulator->SetRegister(5, RegisterOf(id.modelWord, index), value);
    };
    set_reg(kINP, 31);  // linear input
    set_reg(kUNIT, 1);  // not consulted for a linear input
    set_reg(kDPP, 1);
    set_reg(kSLH, 5000);
    set_reg(kSLL, -100);
    set_reg(kA1TY, 2);
    set_reg(kAL1, -50);
    set_reg(kZONE, 1);
    set_reg(k1P, 123);
    set_reg(kSV1, 250);
    set_reg(kRET, 1);

    // Starts from the fresh GM7 set; the values checked below must come from the controller, not
    // from this copy.
    ParamSet set = fresh;
    RecordingProgressSink progress;
    RecordingMessageSink messages;
    ASSERT_EQ(UploadParameters(*link, set, 5, progress, messages), 1);

    for (int i = 0; i <= 77; ++i) {
        EXPECT_EQ(set.store[i].value, simulator->Register(5, RegisterOf(set.ModelWord, i)))
            << "index " << i;
    }
    // With linear input 31, the active range is taken from SLH, SLL and DPP: high 5000, low -100,
    // one decimal; SV1 and the retransmission limits follow it.
    EXPECT_EQ(set.InputType, 31);
    EXPECT_EQ(set.ActiveRange.high, 5000);
    EXPECT_EQ(set.ActiveRange.low, -100);
    EXPECT_EQ(set.ActiveRange.decimals, 1);
    EXPECT_EQ(set.store[kSLH].decimals, 1);
    EXPECT_EQ(set.store[kSV1].decimals, 1);
    EXPECT_EQ(set.store[kSV1].high, 5000);
    EXPECT_EQ(set.store[kSV1].low, -100);
    // Retransmission follows the range; ZONE 1 makes both reference points apply.
    EXPECT_EQ(set.store[kRETH].high, 5000);
    EXPECT_EQ(set.store[kRETL].low, -100);
    EXPECT_EQ(set.store[k1RP].active, 1);
    EXPECT_EQ(set.store[k2RP].active, 1);
    // LEVEL 1-2 is not read from a GM controller; it keeps what the rebuild gave it.
    for (int i = 78; i < kParamCount; ++i)
        EXPECT_EQ(set.store[i].present, 0) << i;
    EXPECT_EQ(progress.texts, (std::vector<std::string>{
                                  "Reading Model Type", "UpLoad Parameter in LEVEL 3",
                                  "UpLoad Parameter in LEVEL 2-1", "UpLoad Parameter in LEVEL 2-2",
                                  "UpLoad Parameter in LEVEL 1-1"}));
}

// The limits and activity an upload derives from what it has read: the range of a
// thermocouple in the uploaded unit, a changed output type, the alarm types and the
// retransmission source. The values themselves are always the controller's.
TEST_F(TransferSimTest, UploadDerivesLimitsFromTheUploadedRangeUnitOutputAlarmsAndRetransmission) {
    // The pointer to member picks which int of ParamEntry a check reads, so a single list can mix
    // low, high, decimals and active checks.
    struct Field {
        int index;
        int ParamEntry::*field;
        int expected;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> registers;  // descriptor index, value
        InputRange range;                            // high, low, decimals expected
        std::vector<Field> fields;
    };
    // Short names for the member pointers, used in the case table.
    constexpr auto low = &ParamEntry::low;
    constexpr auto high = &ParamEntry::high;
    constexpr auto decimals = &ParamEntry::decimals;
    constexpr auto active = &ParamEntry::active;
    // Where no range registers are set, the expected range is 1370/-200 with no decimals; the
    // limits of 1570 and -1570 that appear are that span, 1370 - (-200).
    const Case cases[] = {
        {"K in Fahrenheit with a narrower range",
         {{kINP, 1}, {kUNIT, 1}, {kFRH, 2000}, {kFRL, 0}, {kDPP, 0}},
         {2000, 0, 0},
         // The input limits are those of the Fahrenheit columns; the set values follow the
         // uploaded range, not the full sensor range.
         {{kFRH, low, -300}, {kFRH, high, 2500}, {kSV1, low, 0}, {kSV1, high, 2000}}},
        {"K with decimals in Celsius (unit unchanged)",
         {{kINP, 2}, {kUNIT, 0}, {kFRH, 5000}, {kFRL, -1000}, {kDPP, 1}},
         {5000, -1000, 1},
         {{kFRH, low, -1999},
          {kFRH, high, 9999},
          {kFRH, decimals, 1},
          {kSV1, low, -1000},
          {kSV1, high, 5000},
          {kSV1, decimals, 1}}},
        {"on/off output instead of the rebuilt relay output",
         {{kOUT, 0}},
         {1370, -200, 0},
         {{k1P, active, 0}, {kARW, active, 0}, {kHYS, active, 1}, {kHYS, high, 1570}}},
        {"heater break alarm, deviation alarm, retransmission off the range",
         {{kA1TY, 21}, {kA2TY, 3}, {kRET, 2}},
         {1370, -200, 0},
         {{kA1DB, active, 0},
          {kAL1, active, 0},
          {kAL2, active, 1},
          {kAL2, low, -1570},
          {kAL2, high, 1570},
          {kRETH, active, 0},
          {kRETL, active, 0}}},
        {"retransmission of the measured value follows the uploaded range",
         {{kFRH, 800}, {kFRL, 100}, {kRET, 1}},
         {800, 100, 0},
         {{kRETH, active, 1}, {kRETH, high, 800}, {kRETL, low, 100}}},
    };
    int address = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A RO7 with retransmission, heating type.
        const ConnectedModel id = AddController(address, "RO7", 0, 0x11);
        // Only the registers listed for the case are changed; all others keep what AddController
        // gave them.
        for (const auto& [index, value] : c.registers)
            simulator->SetRegister(address, RegisterOf(id.modelWord, index), value);
        ParamSet set;
        RecordingProgressSink progress;
        RecordingMessageSink messages;
        ASSERT_EQ(UploadParameters(*link, set, address, progress, messages), 1);
        // A DR controller is read whole.
        for (int i = 0; i < kParamCount; ++i) {
            EXPECT_EQ(set.store[i].value,
                      simulator->Register(address, RegisterOf(set.ModelWord, i)))
                << "index " << i;
        }
        EXPECT_EQ(set.ActiveRange.high, c.range.high);
        EXPECT_EQ(set.ActiveRange.low, c.range.low);
        EXPECT_EQ(set.ActiveRange.decimals, c.range.decimals);
        // The ASSERT on present stops a case before it reads a limit from an entry the upload did
        // not keep.
        for (const Field& f : c.fields) {
            ASSERT_EQ(set.store[f.index].present, 1) << "index " << f.index;
            EXPECT_EQ(set.store[f.index].*f.field, f.expected) << "index " << f.index;
        }
        ++address;
    }
}

// The fault refuses DRR requests for register 104 on the GM7; the upload is expected to fail at
// LEVEL 2-2 after reading LEVEL 3 and LEVEL 2-1.
TEST_F(TransferSimTest, RefusedLevel22LeavesThePreviousSetExactlyAsItWas) {
    AddController(6, "GM7", 1, 0x0B);
    simulator->AddFault({6, sim::Fault::Refuse, "DRR", 104, -1});
    // The previous set: a changed RO7 set.
    ParamSet set = FreshSetFor(IdentityOf(sim::ControllerSpec{6, "RO7", 1, 0x53}));
    set.store[kSV1].value = 777;
    set.buffer[kSV1].value = 555;
    set.PendingRange.high = 42;
    const ParamSet before = set;

    RecordingProgressSink progress;
    RecordingMessageSink messages;
    EXPECT_EQ(UploadParameters(*link, set, 6, progress, messages), 0);
    EXPECT_EQ(Summary(messages), std::vector<std::string>{kNoResponse});
    ExpectSameSet(set, before);
    // Four reads: LEVEL 3, LEVEL 2-1, then two tries of the refused LEVEL 2-2 request.
    EXPECT_EQ(RequestsOf(6, "DRR").size(), 4u);  // LEVEL 3, LEVEL 2-1, LEVEL 2-2 twice
}

// Address 42 has no controller; download also reports the upload's no-response text.
TEST_F(TransferSimTest, NoControllerAtTheAddressStopsBothDirectionsWithTheUploadMessage) {
    ParamSet set = FreshSetFor(IdentityOf(sim::ControllerSpec{1, "RE9", 0, 0x31}));
    const ParamSet before = set;
    RecordingProgressSink progress;
    RecordingMessageSink upMessages;
    EXPECT_EQ(UploadParameters(*link, set, 42, progress, upMessages), 0);
    EXPECT_EQ(Summary(upMessages), std::vector<std::string>{kNoResponse});
    ExpectSameSet(set, before);

    RecordingMessageSink downMessages;
    // Run over the same set after the upload; this direction is checked only for its result and
    // its message.
    EXPECT_EQ(DownloadParameters(*link, set, 42, kAllGroups, progress, downMessages, kShortPause),
              0);
    EXPECT_EQ(Summary(downMessages), std::vector<std::string>{kNoResponse});
}

}  // namespace
