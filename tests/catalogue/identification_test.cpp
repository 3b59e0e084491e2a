/*
 * Checks DecodeIdentification, which turns the text of a WHO reply into a ConnectedModel, and
 * IdentifyController, which asks a controller over a ControllerLink and reports through progress
 * and message sinks. Replies are built with Reply and Id, so each test varies one field: the
 * series and model digit, the type or control code character, or the four hex option bits. The
 * decoder tests cover length, series and model digits, option lists and the GM option-code count.
 * The fixture tests run IdentifyController against an in-memory serial line whose responder either
 * answers or stays silent.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/messages.h"
#include "base/progress.h"
#include "catalogue/models.h"
#include "link/transport.h"
#include "sio/memory_serial.h"

namespace {

// A WHO reply as a controller sends it: the status, its separator, then the identification
// text `id` (18 characters as given) and CR LF.
std::string Reply(const std::string& id) {
    return std::string("\x02") + "01WHO,OK," + id + "\r\n";
}

// "DR9 0 0033 RE9    " style text: series letters and model digit, type, bits, name.
std::string Id(const char* prefix, char type, int bits) {
    char buf[32];
    // Fields sit at fixed places: characters 0-2 are the prefix, 4 the type, 6-9 the bits as four
    // uppercase hex digits, and 11-17 the padded name, so 3 + 1 + 1 + 1 + 4 + 1 + 7 gives 18
    // characters.
    std::snprintf(buf, sizeof buf, "%s %c %04X %-7s", prefix, type, bits, "MODEL");
    return buf;
}

// Checks only the return value against expectOk. On refusal the returned model is the default one,
// which the callers ignore.
ConnectedModel Decode(const std::string& reply, bool expectOk = true) {
    ConnectedModel m;
    EXPECT_EQ(DecodeIdentification(reply, m), expectOk) << reply;
    return m;
}

}  // namespace

// Eighteen identification characters plus CR LF make the twenty the decoder demands.
TEST(DecodeIdentification, TheTextMustBeExactlyTwentyCharacters) {
    const std::string good = Id("DR9", '0', 0x33);
    ASSERT_EQ(good.size(), 18u);
    ConnectedModel m;
    EXPECT_TRUE(DecodeIdentification(Reply(good), m));
    // 19 and 21 characters with every interpreted character right.
    EXPECT_FALSE(DecodeIdentification(Reply(good.substr(0, 17)), m));
    EXPECT_FALSE(DecodeIdentification(Reply(good + " "), m));
    // The line end counts: without it the text is 18 long.
    EXPECT_FALSE(
        DecodeIdentification("\x02"
                             "01WHO,OK," +
                                 good,
                             m));
    EXPECT_FALSE(DecodeIdentification("", m));
    EXPECT_FALSE(DecodeIdentification("no status at all, twenty-something", m));
}

TEST(DecodeIdentification, FailureLeavesTheResultAsItWas) {
    ConnectedModel m{0x1234, 0x55, 0x66, 7};
    const ConnectedModel before = m;
    // DR5 is no known model digit, so decoding fails, and m must still equal its earlier copy
    // field for field.
    EXPECT_FALSE(DecodeIdentification(Reply(Id("DR5", '0', 0x31)), m));
    EXPECT_EQ(m, before);
}

TEST(DecodeIdentification, RO7WithBits31IsDigit8AndTheHcTypeSetsBit15) {
    ConnectedModel m = Decode(Reply(Id("DR7", '0', 0x31)));
    // DR7 maps to model word 0x102. The option code is the position in RO7Options of the entry
    // whose bits are 0x31.
    EXPECT_EQ(m.modelWord, 0x102);
    EXPECT_EQ(m.optionCode, 8);
    EXPECT_EQ(m.optionWord, 0x31);
    EXPECT_EQ(m.modelIndex, 2);
    EXPECT_STREQ(RO7Options[static_cast<std::size_t>(m.optionCode)].label, "-□8 : RET/DI2");

    // Type '1' sets bit 15 in both the option code and the option word: 8 becomes 0x8008 and 0x31
    // becomes 0x8031.
    m = Decode(Reply(Id("DR7", '1', 0x31)));
    EXPECT_EQ(m.optionCode, 0x8008);
    EXPECT_EQ(m.optionWord, 0x8031);
}

TEST(DecodeIdentification, EveryRE9AndRO7EntryDecodesToItsDigit) {
    // Each entry's bits must decode back to that entry's own position, so a round trip through Id
    // covers the whole list.
    for (std::size_t k = 0; k < RE9Options.size(); ++k) {
        const ConnectedModel m = Decode(Reply(Id("DR9", '0', RE9Options[k].bits)));
        EXPECT_EQ(m.modelWord, 0x101);
        EXPECT_EQ(m.modelIndex, 1);
        EXPECT_EQ(m.optionCode, static_cast<int>(k));
        EXPECT_EQ(m.optionWord, RE9Options[k].bits);
    }
    for (std::size_t k = 0; k < RO7Options.size(); ++k) {
        const ConnectedModel m = Decode(Reply(Id("DR7", '1', RO7Options[k].bits)));
        EXPECT_EQ(m.optionCode, 0x8000 | static_cast<int>(k));
        EXPECT_EQ(m.optionWord, 0x8000 | RO7Options[k].bits);
    }
    // Bits of no entry.
    Decode(Reply(Id("DR9", '0', 0x10)), false);
    Decode(Reply(Id("DR7", '0', 0x7F)), false);
}

TEST(DecodeIdentification, DR4AcceptsAnyBitsAndDR23OnlyTheirFixedFit) {
    // DR4 has no option list: whatever the four hex digits say, code and word are zero, with bit
    // 15 added for type '1'.
    for (int bits : {0x0000, 0x0031, 0xFFFF, 0x1234}) {
        const ConnectedModel m = Decode(Reply(Id("DR4", '0', bits)));
        EXPECT_EQ(m.modelWord, 0x110);
        EXPECT_EQ(m.modelIndex, 3);
        EXPECT_EQ(m.optionCode, 0);
        EXPECT_EQ(m.optionWord, 0);
    }
    ConnectedModel m = Decode(Reply(Id("DR4", '1', 0xABCD)));
    EXPECT_EQ(m.optionCode, 0x8000);
    EXPECT_EQ(m.optionWord, 0x8000);

    // DR3 and DR2 share model index 4 and accept the bits 0x31. Here 0x33 and 0x00 are refused.
    m = Decode(Reply(Id("DR3", '0', 0x31)));
    EXPECT_EQ(m.modelWord, 0x104);
    EXPECT_EQ(m.modelIndex, 4);
    EXPECT_EQ(m.optionWord, 0x31);
    m = Decode(Reply(Id("DR2", '1', 0x31)));
    EXPECT_EQ(m.modelWord, 0x108);
    EXPECT_EQ(m.modelIndex, 4);
    EXPECT_EQ(m.optionCode, 0x8000);
    EXPECT_EQ(m.optionWord, 0x8031);
    Decode(Reply(Id("DR3", '0', 0x33)), false);
    Decode(Reply(Id("DR2", '0', 0x00)), false);
}

TEST(DecodeIdentification, DRTypeAndBitsMustBeValid) {
    // Only '0' and '1' are DR types, and the bit field must be four uppercase hex digits.
    Decode(Reply(Id("DR9", '2', 0x31)), false);
    Decode(Reply(Id("DR9", 'A', 0x31)), false);
    Decode(Reply("DR9 0 00g1 RE9    "), false);  // lowercase is no hex digit here
    Decode(Reply("DR9 0 0x31 RE9    "), false);
    Decode(Reply("DR4 0 ZZZZ DR4    "), false);  // DR4 ignores the value, not its digits
}

TEST(DecodeIdentification, RI9ControlCodeACountsOnlyEntriesWhoseMaskHasBit10) {
    // Entries with mask bit 10 before entry 6 ("/06 (HB1,AL1)", bits 0x0C): 0, 1, 3, 4, 5.
    ConnectedModel m = Decode(Reply(Id("GM9", 'A', 0x0C)));
    EXPECT_EQ(m.modelWord, 0x201);
    EXPECT_EQ(m.modelIndex, 5);
    // The option code holds the control code in its high byte and the count in its low byte:
    // 0x0A05 is code 10 with five allowed entries before the match. From code 4 up, the option
    // word also gets bit 15.
    EXPECT_EQ(m.optionCode, 0x0A05);
    EXPECT_EQ(m.optionWord, 0x800C);
    // Entry 23 (bits 0x0B): 0 1 3 4 5 6 8 10 11 12 14 16 17 19 21 come before it.
    m = Decode(Reply(Id("GM9", 'A', 0x0B)));
    EXPECT_EQ(m.optionCode, 0x0A00 + 15);
    EXPECT_EQ(m.optionWord, 0x800B);
    // Bits 0x1B name only entry 24, whose mask (0x024F) lacks bit 10: no fit for code A.
    Decode(Reply(Id("GM9", 'A', 0x1B)), false);
    // Every RI9 mask has bit 0, so with control code 0 the count is the list position.
    m = Decode(Reply(Id("GM9", '0', 0x1B)));
    EXPECT_EQ(m.optionCode, 24);
    EXPECT_EQ(m.optionWord, 0x1B);  // no bit 15 below code 4
}

TEST(DecodeIdentification, GMControlCodeMustBeOneUppercaseHexDigit) {
    Decode(Reply(Id("GM9", 'a', 0x00)), false);
    Decode(Reply(Id("GM9", 'G', 0x00)), false);
    Decode(Reply(Id("GM9", ' ', 0x00)), false);
    // Codes 13-15 are hex digits but no entry's mask has their bits.
    Decode(Reply(Id("GM9", 'D', 0x00)), false);
    // Code '3' with bits 0x00 decodes with a count of 0 into 0x0300. Code 3 is below 4, so no bit
    // 15 is added.
    const ConnectedModel m = Decode(Reply(Id("GM4", '3', 0x00)));
    EXPECT_EQ(m.modelWord, 0x210);
    EXPECT_EQ(m.modelIndex, 7);
    EXPECT_EQ(m.optionCode, 0x0300);
    EXPECT_EQ(m.optionWord, 0x00);
}

TEST(DecodeIdentification, UnknownSeriesAndModelDigitsAreRefused) {
    for (const char* prefix :
         {"DR1", "DR5", "DR8", "DRX", "GM1", "GM5", "GM8", "VS1", "VS2", "dr9", "gm9", "XX9"}) {
        // Each prefix here fails on its series letter, its model digit or its letter case.
        Decode(Reply(Id(prefix, '0', 0x31)), false);
    }
    // Character 0 decides the series; characters 1 and 3 are not interpreted.
    EXPECT_EQ(Decode(Reply(Id("Dx9", '0', 0x31))).modelWord, 0x101);
    EXPECT_EQ(Decode(Reply(Id("Gx2", '0', 0x00))).modelWord, 0x208);
}

// For every GM model, every control code 0 to 12 and every entry whose mask allows that code,
// decoding must give the model's word and index, the code in the high byte, and an option code
// that GmEntryOfCode resolves back to an entry with the same bits.
TEST(DecodeIdentification, EveryGMEntryAndCodeRoundTripsThroughItsOptionCode) {
    struct M {
        const char* prefix;
        int modelWord;
        int index;
    } models[] = {{"GM9", 0x201, 5},
                  {"GM7", 0x202, 6},
                  {"GM3", 0x204, 8},
                  {"GM2", 0x208, 8},
                  {"GM4", 0x210, 7}};
    for (const M& model : models) {
        const auto list = OptionListOf(model.modelWord);
        for (int d = 0; d <= 12; ++d) {
            for (const OptionEntry& e : list) {
                // Bit d of an entry's mask says whether control code d may go with that entry.
                if (((e.mask >> d) & 1) == 0)
                    continue;
                // Index d picks the uppercase hex digit for codes 0 to 12.
                const char code = "0123456789ABC"[d];
                ConnectedModel m;
                ASSERT_TRUE(DecodeIdentification(Reply(Id(model.prefix, code, e.bits)), m))
                    << model.prefix << " " << d << " " << e.label;
                EXPECT_EQ(m.modelWord, model.modelWord);
                EXPECT_EQ(m.modelIndex, model.index);
                EXPECT_EQ(m.optionCode >> 8, d);
                // Bit 15 is added for control codes 4 and above.
                EXPECT_EQ(m.optionWord, e.bits | (d >= 4 ? 0x8000 : 0));
                // The option code names the first allowed entry with these bits.
                const OptionEntry* named = GmEntryOfCode(m.modelWord, m.optionCode);
                ASSERT_NE(named, nullptr);
                EXPECT_EQ(named->bits, e.bits);
            }
        }
    }
}

// ---- IdentifyController over the in-memory line ------------------------------------------

namespace {

// Runs IdentifyController against a MemorySerialLibrary, opening the link before each test.
// Members are built in declaration order, so lib, settings and linkSink exist before link is
// constructed from them.
class IdentifyTest : public ::testing::Test {
  protected:
    IdentifyTest() : link(lib, settings, linkSink) {
        settings.TxDelay = 0;
        settings.RxWait = 2;  // a silent controller gives up after 60 ms per attempt
    }
    // OpenCommPort reports success as 1, and a failure stops the test before any request is sent.
    void SetUp() override { ASSERT_EQ(link.OpenCommPort(), 1); }

    sio::MemorySerialLibrary lib;
    CommSettings settings;
    RecordingMessageSink linkSink;
    ControllerLink link;
    RecordingProgressSink progress;
    RecordingMessageSink messages;
};

}  // namespace

TEST_F(IdentifyTest, AnsweredWhoDecodesWithOneStepAndNoMessage) {
    // The responder answers only the exact WHO request for address 7, five milliseconds later. Any
    // other request gets no reply.
    lib.SetResponder([](const std::string& request) {
        std::vector<sio::MemorySerialLibrary::Chunk> chunks;
        if (request == std::string("\x02") + "07WHO\r\n") {
            chunks.push_back({std::chrono::milliseconds(5), Reply(Id("DR7", '1', 0x31))});
        }
        return chunks;
    });
    ConnectedModel m;
    ASSERT_TRUE(IdentifyController(link, 7, progress, messages, m));
    EXPECT_EQ(m, (ConnectedModel{0x102, 0x8031, 0x8008, 2}));
    // One progress step, no message and one write show that the first answer ended the exchange.
    EXPECT_EQ(progress.texts, std::vector<std::string>{"Reading Model Type"});
    EXPECT_EQ(progress.steps, 1);
    EXPECT_TRUE(messages.records.empty());
    EXPECT_EQ(lib.Written().size(), 1u);
}

// With no responder nothing answers: the request goes out twice, no progress step is counted, one
// error message appears, and m keeps its prior fields.
TEST_F(IdentifyTest, SilentControllerIsAskedTwiceThenNoResponseIsShown) {
    ConnectedModel m{1, 2, 3, 4};
    EXPECT_FALSE(IdentifyController(link, 1, progress, messages, m));
    EXPECT_EQ(lib.Written().size(), 2u);
    EXPECT_EQ(progress.steps, 0);
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].icon, MsgIcon::Error);
    EXPECT_EQ(messages.records[0].title, "UpLoad Error !");
    EXPECT_EQ(messages.records[0].text,
              "UpLoad Failure ! - No Response\nPlease Check Your Communication Line !");
    EXPECT_EQ(m, (ConnectedModel{1, 2, 3, 4}));
}

TEST_F(IdentifyTest, UndecodableReplyShowsInvalidModelInformation) {
    // Every request gets a well-formed reply naming a VS series, which the decoder refuses.
    lib.SetResponder([](const std::string&) {
        return std::vector<sio::MemorySerialLibrary::Chunk>{
            {std::chrono::milliseconds(1), Reply(Id("VS1", '0', 0x09))}};
    });
    ConnectedModel m;
    EXPECT_FALSE(IdentifyController(link, 1, progress, messages, m));
    // The step is counted because a reply arrived. The failure concerns the reply's content, hence
    // the different message text.
    EXPECT_EQ(progress.steps, 1);
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].title, "UpLoad Error !");
    EXPECT_EQ(messages.records[0].text, "UpLoad Failure !\nInvalid Model Information !");
}
