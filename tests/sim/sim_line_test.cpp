// The simulator as the PC sees it: requests written to the linked pseudo-terminal and the
// bytes that come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controller_sim.h"
#include "sim/line.h"

namespace {

using sim::ControllerSpec;
using sim::Fault;
using sim::FaultRule;
using sim::Simulator;
using sim::SimulatorOptions;
using simtest::Count;
using simtest::Line;
using simtest::Received;

// A running simulator with its link in a fresh folder and the test's end of the line open.
class SimLineTest : public ::testing::Test {
  protected:
    // With baud 0 replies leave unpaced, and the slow-reply delay applies only when a SlowReply
    // fault is active.
    void Start(SimulatorOptions options = {.baud = 0, .slowReplyMs = 1000, .tickMs = 0}) {
        sim_ = std::make_unique<Simulator>(options);
        folder_ = simtest::TempFolder();
        ASSERT_FALSE(folder_.empty());
        // The link is created by the simulator at Start as COM1 inside the fresh folder, and the
        // test's Line opens that path.
        link_ = (folder_ / "COM1").string();
        std::string error;
        ASSERT_TRUE(sim_->Start(link_, &error)) << error;
        line_ = std::make_unique<Line>(link_);
        ASSERT_TRUE(line_->ok());
    }
    // The test's end of the line is closed before the simulator stops, and the folder with its
    // link is removed last.
    void TearDown() override {
        line_.reset();
        if (sim_)
            sim_->Stop();
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }
    void Add(int address, const std::string& model, int type = 0, unsigned bits = 0) {
        ASSERT_TRUE(sim_->AddController({address, model, type, bits}));
    }
    // Uses Exchange's default 2000 ms wait for a reply and keeps only the bytes.
    std::string Ask(const std::string& text) { return line_->Exchange(text).bytes; }

    std::unique_ptr<Simulator> sim_;
    std::filesystem::path folder_;
    std::string link_;
    std::unique_ptr<Line> line_;
};

// The four-digit fields of a good reply, taken as the PC takes them: 3 + 5k characters after
// the first "O" of "OK".
std::vector<std::string> Fields(const std::string& reply, int count) {
    // For "12DRR,OK,8000,0064", "OK" is at 6, so the first field starts at 9 and the second at 14;
    // a reply without OK gives no fields.
    std::vector<std::string> fields;
    const size_t ok = reply.find("OK");
    if (ok == std::string::npos)
        return fields;
    for (int k = 0; k < count; ++k)
        fields.push_back(reply.substr(ok + 3 + 5 * k, 4));
    return fields;
}

// Drops every byte of 0x80 or more, so that a reply with HighBitBytes can be compared with the
// good one.
std::string WithoutHighBitBytes(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80)
            out += c;
    }
    return out;
}

// --- identification ----------------------------------------------------------------------

struct IdentityCase {
    const char* model;
    int type;
    unsigned bits;
    // series, digit and typeChar are the characters expected at offsets 0, 2 and 4 of the
    // identification text.
    char series;
    char digit;
    char typeChar;
    const char* seriesText;
};

TEST_F(SimLineTest, EveryModelIdentifiesItselfWithTheTwentyCharacterLayout) {
    // The type shows as one hex digit, so 12 reads 'C' and 10 reads 'A'; the bits show as four
    // uppercase hex digits, so 0xABCD reads "ABCD".
    const IdentityCase cases[] = {
        {"RE9", 0, 0x33, 'D', '9', '0', "DR"},   {"RO7", 1, 0x53, 'D', '7', '1', "DR"},
        {"DR3", 1, 0x31, 'D', '3', '1', "DR"},   {"DR2", 0, 0x31, 'D', '2', '0', "DR"},
        {"DR4", 0, 0xABCD, 'D', '4', '0', "DR"}, {"RI9", 12, 0x7F, 'G', '9', 'C', "GM"},
        {"GM7", 10, 0x0B, 'G', '7', 'A', "GM"},  {"GM3", 4, 0x19, 'G', '3', '4', "GM"},
        {"GM2", 0, 0x60, 'G', '2', '0', "GM"},   {"GM4", 9, 0x0C, 'G', '4', '9', "GM"},
        {"ZI100", 1, 0x0B, 'V', '1', '1', "VS"}, {"DE100", 0, 0x09, 'V', '2', '0', "VS"},
    };
    Start();
    // Each model gets its own address, so all twelve controllers share one line.
    int address = 1;
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(c.model);
        Add(address, c.model, c.type, c.bits);
        char request[8];
        // Address 1 gives "01WHO".
        std::snprintf(request, sizeof request, "%02dWHO", address);
        const std::string reply = Ask(request);
        const size_t ok = reply.find("OK");
        ASSERT_NE(ok, std::string::npos) << reply;
        // The identification text is everything after "OK,": 20 characters, the last two of them
        // CR LF.
        const std::string id = reply.substr(ok + 3);
        ASSERT_EQ(id.size(), 20u) << reply;
        EXPECT_EQ(id[0], c.series);
        EXPECT_EQ(id[2], c.digit);
        EXPECT_EQ(id[4], c.typeChar);
        char bits[8];
        std::snprintf(bits, sizeof bits, "%04X", c.bits);
        EXPECT_EQ(id.substr(6, 4), bits);
        EXPECT_EQ(id.substr(18), "\r\n");
        EXPECT_NE(reply.find(c.seriesText), std::string::npos);
        // Only one series text, so that a search in DR, GM, VS order finds the right one.
        for (const char* other : {"DR", "GM", "VS"}) {
            if (std::string(other) != c.seriesText) {
                EXPECT_EQ(Count(reply, other), 0) << reply;
            }
        }
        // The line reply and IdentificationText agree for the same controller spec.
        EXPECT_EQ(id, sim::IdentificationText({address, c.model, c.type, c.bits}));
        ++address;
    }
}

// --- commands ------------------------------------------------------------------------------

TEST_F(SimLineTest, RegistersWrittenWithDwrReadBackInRequestOrder) {
    Start();
    Add(12, "RE9", 0, 0x33);
    // DWR counts four register/value pairs; values are 16-bit two's complement hex, so FF38 is
    // -200 and 8000 is -32768.
    EXPECT_EQ(Ask("12DWR,04,0610,0064,0612,FF38,0301,7FFF,0302,8000"), "12DWR,OK\r\n");
    EXPECT_EQ(sim_->Register(12, 610), 100);
    EXPECT_EQ(sim_->Register(12, 612), -200);
    EXPECT_EQ(sim_->Register(12, 301), 32767);
    EXPECT_EQ(sim_->Register(12, 302), -32768);
    // Fields come back in the order they were requested, not in register order.
    EXPECT_EQ(Ask("12DRR,04,0302,0610,0301,0612"), "12DRR,OK,8000,0064,7FFF,FF38\r\n");

    // Registers set from the test side are read on the line likewise.
    sim_->SetRegister(12, 303, -1);
    // -1 set from the test side reads FFFF on the line.
    EXPECT_EQ(Ask("12DRR,01,0303"), "12DRR,OK,FFFF\r\n");
}

TEST_F(SimLineTest, LongestReadCarriesEveryFieldAtItsPlace) {
    Start();
    Add(1, "RO7", 1, 0x53);
    // 28 registers, 0410 to 0437, each with the value i * 0x111 - 7; register 0410 holds -7, which
    // reads FFF9.
    std::string request = "01DRR,28";
    for (int i = 0; i < 28; ++i) {
        char item[16];
        std::snprintf(item, sizeof item, ",%04d", 410 + i);
        request += item;
        sim_->SetRegister(1, 410 + i, i * 0x111 - 7);
    }
    const std::string reply = Ask(request);
    const std::vector<std::string> fields = Fields(reply, 28);
    ASSERT_EQ(fields.size(), 28u) << reply;
    for (int i = 0; i < 28; ++i) {
        char want[8];
        // The mask keeps the low 16 bits, as the line shows negative values.
        std::snprintf(want, sizeof want, "%04X", static_cast<unsigned>(i * 0x111 - 7) & 0xFFFF);
        EXPECT_EQ(fields[i], want) << "field " << i;
    }
    EXPECT_EQ(reply.substr(reply.size() - 2), "\r\n");
}

TEST_F(SimLineTest, DwsWritesOneRegisterAndDecimalValuesReadAsHex) {
    Start();
    Add(3, "RE9", 0, 0x33);
    // The mode, run/stop and SV number writes send "%04d": equal to hex for 0..9.
    EXPECT_EQ(Ask("03DWS,01,0300,0002"), "03DWS,OK\r\n");
    // "0002" read as hex is 2, the same as its decimal reading.
    EXPECT_EQ(sim_->Register(3, 300), 2);
    EXPECT_EQ(Ask("03DWS,01,0302,FFFB"), "03DWS,OK\r\n");
    EXPECT_EQ(sim_->Register(3, 302), -5);
}

TEST_F(SimLineTest, MonitorReadAnswersTheLastListInItsOrder) {
    Start();
    Add(5, "GM7", 1, 0x0B);
    // Nothing to answer before a list was set.
    EXPECT_EQ(Ask("05DMC"), "05DMC,ER\r\n");

    sim_->SetRegister(5, 100, 2);
    sim_->SetRegister(5, 18, 0x200);
    sim_->SetRegister(5, 301, -5);
    sim_->SetRegister(5, 614, 1);
    sim_->SetRegister(5, 620, 1234);
    // The list is kept in its own order: 0620 comes first and reads 1234 as 04D2, and registers
    // never set, such as 0300, read 0000.
    EXPECT_EQ(Ask("05DMS,08,0620,0100,0018,0300,0301,0302,0303,0614"), "05DMS,OK\r\n");
    EXPECT_EQ(Ask("05DMC"), "05DMC,OK,04D2,0002,0200,0000,FFFB,0000,0000,0001\r\n");

    // Values follow the registers from poll to poll; a new list replaces the old one.
    sim_->SetRegister(5, 620, -1);
    // DMC reads the registers at the time of each poll, not when the list was set.
    EXPECT_EQ(Fields(Ask("05DMC"), 1)[0], "FFFF");
    EXPECT_EQ(Ask("05DMS,02,0614,0620"), "05DMS,OK\r\n");
    EXPECT_EQ(Ask("05DMC"), "05DMC,OK,0001,FFFF\r\n");
}

TEST_F(SimLineTest, ProgramRunsAndStopsOnOperatorWrites) {
    Start();
    Add(1, "RE9", 0, 0x33);
    sim_->SetRegister(1, 204, 100);  // first segment of 100 time units
    // Writing 1 to register 101 starts the program; after one Step, register 18 reads 0200 and
    // register 4 reads 0001.
    EXPECT_EQ(Ask("01DWS,01,0101,0001"), "01DWS,OK\r\n");
    sim_->Step();
    EXPECT_EQ(Ask("01DRR,02,0018,0004"), "01DRR,OK,0200,0001\r\n");
    // Writing 0 stops it, and after the next Step both registers read 0 again.
    EXPECT_EQ(Ask("01DWS,01,0101,0000"), "01DWS,OK\r\n");
    sim_->Step();
    EXPECT_EQ(Ask("01DRR,02,0018,0004"), "01DRR,OK,0000,0000\r\n");
}

TEST_F(SimLineTest, EveryRequestIsRecordedWithoutItsFraming) {
    Start();
    Add(1, "RE9", 0, 0x33);
    Ask("01WHO");
    Ask("01DRR,01,0610");
    Ask("01XYZ");
    // No controller has address 7, so only 300 ms are waited; the request is still recorded under
    // that address.
    line_->Exchange("07WHO", 300);  // nobody there, but it was seen on the line
    // Requests are kept per address without STX and CR LF, unknown commands included.
    EXPECT_EQ(sim_->Requests(1), (std::vector<std::string>{"01WHO", "01DRR,01,0610", "01XYZ"}));
    EXPECT_EQ(sim_->Requests(7), std::vector<std::string>{"07WHO"});
    sim_->ClearRequests();
    EXPECT_TRUE(sim_->Requests(1).empty());
}

TEST_F(SimLineTest, RequestHistoryCanBeBounded) {
    // With requestHistory 2, only the last two requests of an address are kept, and the oldest one
    // is dropped.
    Start({.baud = 0, .slowReplyMs = 1000, .tickMs = 0, .requestHistory = 2});
    Add(1, "RE9", 0, 0x33);
    Ask("01WHO");
    Ask("01DRR,01,0001");
    Ask("01DRR,01,0002");
    EXPECT_EQ(sim_->Requests(1), (std::vector<std::string>{"01DRR,01,0001", "01DRR,01,0002"}));
}

// --- refusals and silence ------------------------------------------------------------------

TEST_F(SimLineTest, MalformedRequestsAreRefusedAndChangeNothing) {
    Start();
    Add(1, "RE9", 0, 0x33);
    sim_->SetRegister(1, 610, 0x11);
    const char* malformed[] = {
        "01DRR,02,0610",                 // fewer registers than counted
        "01DRR,01,0610,0611",            // more
        "01DRR,00",                      // nothing to read
        "01DRR,1,0610",                  // one-digit count
        "01DRR,01,610",                  // three-digit register
        "01DRR,01,06100",                // five digits
        "01DRR",                         // no parameters
        "01DRR,01,0610,",                // trailing comma
        "01DWR,01,0610,00ff",            // lowercase hex
        "01DWR,02,0610,0001,0611,12G4",  // second value invalid: the first is not written
        "01DWR,01,0610",                 // value missing
        "01DWS,02,0610,0001,0611,0002",  // DWS carries exactly one register
        "01DMS,01",                      // list shorter than its count
        "01WHO,01",                      // WHO takes no parameters
        "01DMC,01",                      // nor does DMC
        "01XYZ",                         // unknown command
        "01dwr,01,0610,0001",            // commands are uppercase
        "01OKK",                         // unknown commands are not echoed ...
        "01ERR",                         // ... whatever they hold
    };
    // Each reply echoes the address, holds exactly one ER and no OK, and ends in ",ER" CR LF; an
    // echoed "OKK" would add an OK.
    for (const char* request : malformed) {
        const std::string reply = Ask(request);
        EXPECT_EQ(Count(reply, "ER"), 1) << request << " -> " << reply;
        EXPECT_EQ(Count(reply, "OK"), 0) << request << " -> " << reply;
        EXPECT_EQ(reply.substr(0, 2), "01");
        EXPECT_EQ(reply.substr(reply.size() - 5), ",ER\r\n") << request;
    }
    // Register 0610 kept 0x11 and 0611 stayed 0, so no malformed write changed anything, even the
    // DWR whose first pair was valid.
    EXPECT_EQ(sim_->Register(1, 610), 0x11);
    EXPECT_EQ(sim_->Register(1, 611), 0);

    // A frame that ends in LF without CR is malformed as well.
    line_->WriteRaw(
        "\x02"
        "01WHO\n");
    // The refusal still echoes the address and the command.
    EXPECT_EQ(line_->Collect().bytes, "01WHO,ER\r\n");
}

TEST_F(SimLineTest, OnlyTheAddressedControllerAnswers) {
    Start();
    Add(1, "RE9", 0, 0x33);
    Add(2, "GM4", 0, 0x08);
    // Addresses without a controller, 00, 99, a non-digit address and a one-digit address all get
    // silence.
    for (const char* request : {"03WHO", "00WHO", "99DRR,01,0610", "x1WHO", "1WHO"}) {
        EXPECT_EQ(line_->Exchange(request, 400).bytes, "") << request;
    }
    EXPECT_NE(Ask("02WHO").find("GM4"), std::string::npos);

    // Bytes before STX are line noise, and a new STX starts a new frame.
    line_->WriteRaw(
        "noise\r\n\x02"
        "01DR\x02"
        "01WHO\r\n");
    // The noise before STX is skipped and the frame "01DR" is dropped when a new STX arrives, so
    // only the WHO is answered.
    EXPECT_NE(line_->Collect().bytes.find("01WHO,OK,DR9"), std::string::npos);
}

// --- faults ----------------------------------------------------------------------------------

TEST_F(SimLineTest, EveryFaultKindShapesTheReplyAsItSays) {
    Start();
    Add(1, "RE9", 0, 0x33);
    sim_->SetRegister(1, 610, 0x1234);
    sim_->SetRegister(1, 611, -2);
    // 800 ms, so the SlowReply check of at least 700 ms to the first byte leaves a margin for
    // timing.
    sim_->SetSlowReplyDelay(800);
    const std::string request = "01DRR,02,0610,0611";
    const std::string good = "01DRR,OK,1234,FFFE\r\n";
    // A baseline reply without faults, used as the reference for each fault below.
    ASSERT_EQ(Ask(request), good);

    struct Case {
        Fault fault;
        // Capture-free lambdas convert to this function pointer, so each case carries its own
        // check.
        void (*check)(const Received& r, const std::string& good);
    };
    const Case cases[] = {
        {Fault::Silent, [](const Received& r, const std::string&) { EXPECT_EQ(r.bytes, ""); }},
        {Fault::Refuse,
         [](const Received& r, const std::string&) { EXPECT_EQ(r.bytes, "01DRR,ER\r\n"); }},
        {Fault::CutReply,
         [](const Received& r, const std::string& good) {
             // CutReply sends a prefix of the good reply with no LF, so Collect ends on its 500 ms
             // quiet gap.
             ASSERT_FALSE(r.bytes.empty());
             EXPECT_EQ(r.bytes.find('\n'), std::string::npos);
             EXPECT_LT(r.bytes.size(), good.size());
             EXPECT_EQ(good.compare(0, r.bytes.size(), r.bytes), 0) << r.bytes;
         }},
        {Fault::HighBitBytes,
         [](const Received& r, const std::string& good) {
             // HighBitBytes adds bytes of 0x80 or more; removing them gives back the good reply,
             // LF included.
             EXPECT_TRUE(std::any_of(r.bytes.begin(), r.bytes.end(),
                                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
             EXPECT_EQ(WithoutHighBitBytes(r.bytes), good);
             EXPECT_EQ(r.bytes.back(), '\n');
         }},
        {Fault::SlowReply,
         [](const Received& r, const std::string& good) {
             EXPECT_EQ(r.bytes, good);
             EXPECT_GE(r.firstByteMs, 700);
         }},
        {Fault::Flood,
         [](const Received& r, const std::string&) {
             // Flood sends exactly kFloodLength bytes with no LF, holding one OK and no ER.
             EXPECT_EQ(r.bytes.size(), static_cast<size_t>(sim::kFloodLength));
             EXPECT_EQ(r.bytes.find('\n'), std::string::npos);
             EXPECT_EQ(Count(r.bytes, "OK"), 1);
             EXPECT_EQ(Count(r.bytes, "ER"), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        sim_->ClearFaults();
        // Address 1, no command and register 0 match every request to that address, and a count of
        // -1 keeps the rule until it is cleared.
        sim_->AddFault({1, c.fault, "", 0, -1});
        line_->WriteRaw("\x02" + request + "\r\n");
        // The 3000 ms limit covers the 800 ms slow reply and the silence case.
        c.check(line_->Collect(500, 3000), good);
        // The fault stays until cleared, and the line is good again afterwards.
        line_->WriteRaw("\x02" + request + "\r\n");
        c.check(line_->Collect(500, 3000), good);
        sim_->ClearFaults();
        EXPECT_EQ(Ask(request), good);
    }
}

TEST_F(SimLineTest, SilentOrRefusingControllerDoesNotActOnAWrite) {
    Start();
    Add(1, "RE9", 0, 0x33);
    // Each rule fires once, on its own command; the registers stay 0, so neither silence nor
    // refusal carried out the write.
    sim_->AddFault({1, Fault::Silent, "DWR", 0, 1});
    sim_->AddFault({1, Fault::Refuse, "DWS", 0, 1});
    EXPECT_EQ(line_->Exchange("01DWR,01,0610,0005", 400).bytes, "");
    EXPECT_EQ(Ask("01DWS,01,0301,0005"), "01DWS,ER\r\n");
    EXPECT_EQ(sim_->Register(1, 610), 0);
    EXPECT_EQ(sim_->Register(1, 301), 0);
}

TEST_F(SimLineTest, FaultRulesMatchAddressCommandRegisterAndCountDown) {
    Start();
    Add(1, "RE9", 0, 0x33);
    Add(2, "RO7", 0, 0x10);
    // Refuse only DRR requests to address 1 that name register 611, twice; a read that lists 611
    // among others matches as well.
    sim_->AddFault({1, Fault::Refuse, "DRR", 611, 2});
    EXPECT_EQ(Ask("01DRR,01,0610"), "01DRR,OK,0000\r\n");  // other register
    EXPECT_EQ(Ask("01DWR,01,0611,0001"), "01DWR,OK\r\n");  // other command
    EXPECT_EQ(Ask("02DRR,01,0611"), "02DRR,OK,0000\r\n");  // other address
    EXPECT_EQ(Ask("01DRR,01,0611"), "01DRR,ER\r\n");       // 1st of 2
    EXPECT_EQ(Ask("01DRR,02,0610,0611"), "01DRR,ER\r\n");  // 2nd of 2
    EXPECT_EQ(Ask("01DRR,01,0611"), "01DRR,OK,0001\r\n");  // used up

    // The rule added first wins; a rule without command covers every command.
    sim_->AddFault({2, Fault::Silent, "WHO", 0, -1});
    sim_->AddFault({2, Fault::Refuse, "", 0, -1});
    EXPECT_EQ(line_->Exchange("02WHO", 400).bytes, "");
    EXPECT_EQ(Ask("02DRR,01,0610"), "02DRR,ER\r\n");
    EXPECT_EQ(line_->Exchange("02WHO", 400).bytes, "");
    EXPECT_NE(Ask("01WHO").find("OK"), std::string::npos);
    sim_->ClearFaults();
    EXPECT_NE(Ask("02WHO").find("OK"), std::string::npos);
}

// --- status words ----------------------------------------------------------------------------

TEST_F(SimLineTest, NoReplyHoldsAStatusWordOutsideItsPlace) {
    Start({.baud = 0, .slowReplyMs = 1000, .tickMs = 0});
    const char* models[] = {"RE9", "RO7", "DR3", "DR2", "DR4",   "RI9",
                            "GM7", "GM3", "GM2", "GM4", "ZI100", "DE100"};
    int address = 10;
    for (const char* model : models) {
        SCOPED_TRACE(model);
        // Every model gets type 1 and all status bits set.
        Add(address, model, 1, 0xFFFF);
        char a[4];
        std::snprintf(a, sizeof a, "%02d", address);
        const std::string at(a);
        sim_->SetRegister(address, 610, 0x0E0F);
        sim_->SetRegister(address, 611, -1);
        // Thirty Steps advance the simulated process before the requests are sent.
        for (int i = 0; i < 30; ++i)
            sim_->Step();  // let the process fill its registers
        // Some requests carry "OK" or "ER" inside the command or parameters, as in "OKK", "0OK1"
        // and "ERER", and their replies must still hold one status word.
        const std::string requests[] = {
            at + "WHO",
            at + "DRR,09,0001,0002,0003,0009,0017,0018,0610,0611,0300",
            at + "DWR,01,0612,0E0E",
            at + "DWS,01,0100,0001",
            at + "DMS,03,0001,0610,0611",
            at + "DMC",
            at + "VER",
            at + "OKK",
            at + "DRR,01,0OK1",
            at + "DWR,01,0610,ERER",
        };
        for (const std::string& request : requests) {
            const std::string reply = Ask(request);
            const bool refused = reply.find("ER") != std::string::npos;
            const std::string status = refused ? "ER" : "OK";
            EXPECT_EQ(Count(reply, "OK") + Count(reply, "ER"), 1) << request << " -> " << reply;
            // The status word follows the address and command echo and its comma.
            EXPECT_EQ(reply.find(status), reply.find(',') + 1) << request << " -> " << reply;
        }
        ++address;
    }
}

// --- pacing --------------------------------------------------------------------------------

TEST_F(SimLineTest, RepliesArePacedAtTheBaudRate) {
    // 28 fields: 5 + 3 + 28 * 5 + 2 = 150 bytes, 1250 ms at 1200 baud (10 bits per byte).
    std::string request = "01DRR,28";
    for (int i = 0; i < 28; ++i)
        request += ",0610";
    // One byte takes 10 bits, so at 1200 baud it takes 10000 / 1200, about 8.33 ms.
    const double byteMs = 10'000.0 / 1200;

    Start({.baud = 1200, .slowReplyMs = 1000, .tickMs = 0});
    Add(1, "RE9", 0, 0x33);
    line_->WriteRaw("\x02" + request + "\r\n");
    const Received paced = line_->Collect(500, 10000);
    ASSERT_EQ(paced.bytes.size(), 150u);
    // The spread from first to last byte spans 149 byte times, about 1242 ms.
    const int spread = paced.lastByteMs - paced.firstByteMs;
    // The lower bound is 90 percent of that, 1117 ms; the upper bound allows three times plus 500
    // ms, 4225 ms.
    EXPECT_GE(spread, static_cast<int>(149 * byteMs * 0.9));
    EXPECT_LE(spread, static_cast<int>(149 * byteMs * 3 + 500));
}

TEST_F(SimLineTest, UnpacedRepliesComeAtOnce) {
    std::string request = "01DRR,28";
    for (int i = 0; i < 28; ++i)
        request += ",0610";
    Start({.baud = 0, .slowReplyMs = 1000, .tickMs = 0});
    Add(1, "RE9", 0, 0x33);
    line_->WriteRaw("\x02" + request + "\r\n");
    const Received r = line_->Collect(500, 10000);
    ASSERT_EQ(r.bytes.size(), 150u);
    EXPECT_LT(r.lastByteMs, 600);  // half of what 1200 baud would take
}

}  // namespace
