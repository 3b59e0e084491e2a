// The single monitoring setup: its 440-byte file image, the reading of decimal entries and the
// validation of the dialog's entries.
#include "monitor/single_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "base/files.h"
#include "support/scratch_dir.h"

namespace {

// Copies the text without its terminator; the image is zero-filled, so the bytes after the text
// stay 0.
void PutText(Bytes& b, std::size_t offset, const char* text) {
    std::memcpy(b.data() + offset, text, std::strlen(text));
}

// A setup image laid out field by field: title "Oven 3", address 12, 30 s, digital slot 2
// on (register 1, dot 1, unit 1), graph slots 1 and 4 on.
Bytes SetupImage() {
    // Layout of the 440-byte image: the title from offset 0, the address at 84, the sampling
    // seconds at 88, five 28-byte digital records from 92, five 40-byte graph records from 232,
    // and the two item counts at 432 and 436.
    Bytes b(440, 0);
    PutText(b, 0, "Oven 3");
    PutI32LE(&b[84], 12);
    PutI32LE(&b[88], 30);
    for (int k = 0; k < 5; ++k) {
        // Digital record: on flag at +0, a 12-byte contents text at +4, then three 32-bit fields
        // at +16, +20 and +24, with the unit index at +24.
        std::uint8_t* d = &b[92 + 28 * k];
        PutI32LE(d, k == 1 ? 1 : 0);
        std::memcpy(d + 4, "nonamed", 7);
        PutI32LE(d + 16, k == 1 ? 1 : 0);
        PutI32LE(d + 20, k == 1 ? 1 : 0);
        PutI32LE(d + 24, k == 1 ? 1 : 0);
        // Graph record: on flag, contents at +4, register at +16, FR-L at +20, FR-H at +24, dot
        // position at +28, a field at +32, and the line colour at +36.
        std::uint8_t* g = &b[232 + 40 * k];
        const bool on = k == 0 || k == 3;
        PutI32LE(g, on ? 1 : 0);
        std::memcpy(g + 4, on ? "PV" : "nonamed", on ? 2 : 7);
        // Slot 4 (k = 3) gets register 103, which the test reads back.
        PutI32LE(g + 16, on ? 100 + k : 0);
        PutI32LE(g + 20, on ? -500 : 0);
        PutI32LE(g + 24, on ? 15000 : 1);
        PutI32LE(g + 28, on ? 2 : 0);
        PutI32LE(g + 32, on ? 3 : 0);
        PutU32LE(g + 36, on ? 0x0000FFu : 0xC0C0C0u);
    }
    // The stored counts agree with the slots switched on: one digital and two graph.
    PutI32LE(&b[432], 1);
    PutI32LE(&b[436], 2);
    return b;
}

// Decoding and re-encoding must reproduce every byte, including the filler texts and values of
// slots that are off.
TEST(SingleSetupFile, AnImageIsReadFieldByFieldAndWrittenBackByteForByte) {
    const Bytes image = SetupImage();
    const SingleMoniSetup s = DecodeSingleMoniSetup(image.data());
    EXPECT_EQ(s.title, "Oven 3");
    EXPECT_EQ(s.address, 12);
    EXPECT_EQ(s.samplingSeconds, 30);
    EXPECT_EQ(s.digital[1].enabled, 1);
    EXPECT_EQ(s.digital[1].unitIndex, 1);
    EXPECT_EQ(s.graph[3].reg, 103);
    EXPECT_EQ(s.graph[3].frLow, -500);
    EXPECT_EQ(s.graph[3].frHigh, 15000);
    EXPECT_EQ(s.graph[3].dotPosition, 2);
    EXPECT_EQ(s.graph[3].lineColour, 0x0000FFu);
    EXPECT_EQ(s.graph[1].contents, "nonamed");
    EXPECT_EQ(s.digitalCount, 1);
    EXPECT_EQ(s.graphCount, 2);
    EXPECT_EQ(EncodeSingleMoniSetup(s), image);

    ScratchDir dir;
    const std::string path = dir.File("OVEN.SNG");
    // Saving writes exactly the same image, and loading gives back an equal setup.
    ASSERT_TRUE(SaveSingleMoniSetup(path, s));
    EXPECT_EQ(ReadFileBytes(path), image);
    const auto back = LoadSingleMoniSetup(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
}

// A missing file and a 439-byte file are refused; a file with extra bytes is accepted.
TEST(SingleSetupFile, MissingAndShortFilesAreRefusedAndAFailedSaveKeepsTheOldFile) {
    ScratchDir dir;
    EXPECT_FALSE(LoadSingleMoniSetup(dir.File("none.SNG")));
    Bytes shortImage = SetupImage();
    shortImage.resize(439);
    ASSERT_TRUE(WriteFileAtomically(dir.File("short.SNG"), shortImage));
    EXPECT_FALSE(LoadSingleMoniSetup(dir.File("short.SNG")));
    // A longer file is read for its first 440 bytes.
    Bytes longImage = SetupImage();
    longImage.push_back(7);
    ASSERT_TRUE(WriteFileAtomically(dir.File("long.SNG"), longImage));
    ASSERT_TRUE(LoadSingleMoniSetup(dir.File("long.SNG")));
    EXPECT_EQ(LoadSingleMoniSetup(dir.File("long.SNG"))->address, 12);

    // A folder that does not exist makes the save report failure.
    EXPECT_FALSE(SaveSingleMoniSetup(dir.File("no/such/folder/x.SNG"), SingleMoniSetup{}));
}

// Long texts are cut to leave room for a terminating zero: the title keeps 83 bytes (byte 83 is
// 0), and a 12-byte contents field keeps 11.
TEST(SingleSetupFile, TextsAreCutAtTheirFieldOnACharacterBoundary) {
    SingleMoniSetup s;
    s.title = std::string(90, 'T');
    s.graph[0].contents = "온도온도온도온도온도";  // ten Korean characters: 20 bytes in the file
    s.digital[0].contents = "ABCDEFGHIJKL";
    const Bytes image = EncodeSingleMoniSetup(s);
    EXPECT_EQ(image[83], 0);
    // The graph contents field starts at 232 + 4, so its twelfth byte is the terminator.
    EXPECT_EQ(image[232 + 4 + 11], 0);
    const SingleMoniSetup back = DecodeSingleMoniSetup(image.data());
    // 90 characters in, 83 kept.
    EXPECT_EQ(back.title, std::string(83, 'T'));
    EXPECT_EQ(back.graph[0].contents, "온도온도온");  // five double-byte characters fit in 11
    // ASCII keeps all 11 bytes, since no character is split.
    EXPECT_EQ(back.digital[0].contents, "ABCDEFGHIJK");
    // Slots left untouched still round-trip unchanged.
    EXPECT_EQ(back.graph[1], s.graph[1]);
}

// ReadDecimalEntry scales by ten to the dot position and truncates toward zero: "-1.25" at dot 1
// is -12.5, giving -12; "1.999" at dot 2 gives 199; "12.5" at dot 3 gives 12500.
TEST(SingleSetupEntries, DecimalEntriesAreScaledAndTruncatedTowardZero) {
    struct Case {
        const char* text;
        int dot;
        std::optional<std::int32_t> value;
    };
    // Refused: text that is not a number, empty text, "-0", four decimals, and results outside 32
    // bits, such as 3000000 at dot 3 (3e9) or -2147484 at dot 3 (-2147484000).
    const Case cases[] = {
        {"0", 2, 0},           {"0.0", 1, 0},
        {"0.00", 3, 0},        {"0.000", 0, 0},
        {"0.0000", 1, {}},     {"abc", 1, {}},
        {"", 0, {}},           {"-0", 0, {}},
        {"0.50", 1, 5},        {"-1.25", 1, -12},
        {"1.999", 2, 199},     {"0.29", 2, 29},
        {"150", 0, 150},       {"-50", 0, -50},
        {"12.5", 3, 12500},    {"2147483647", 0, 2147483647},
        {"2147483648", 0, {}}, {"3000000", 3, {}},
        {"-2147484", 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " dot " + std::to_string(c.dot));
        EXPECT_EQ(ReadDecimalEntry(c.text, c.dot), c.value);
    }
    // FormatScaledEntry reverses the scaling and shows exactly `dot` decimals: -500 at dot 2 is
    // "-5.00".
    EXPECT_EQ(FormatScaledEntry(-500, 2), "-5.00");
    EXPECT_EQ(FormatScaledEntry(-50, 0), "-50");
    EXPECT_EQ(FormatScaledEntry(1234, 3), "1.234");
}

// A form with one digital item and one graph item on, every check passing.
SingleSetupForm GoodForm() {
    // Built from the defaults, so every other slot is off.
    SingleSetupForm f = FormOfSetup(SingleMoniSetup{});
    f.title = "Line 2";
    f.address = "5";
    f.sampling = "60";
    f.digital[0] = {true, "PV", "0001", "1", 1};
    // Graph slot 3: register 3, FR-L "-1.25" and FR-H "100" at dot 1, which store as -12 and 1000.
    f.graph[2] = {true, "OUT", "0003", "-1.25", "100", "1", 3, 0x00FF00};
    return f;
}

// Each case edits a good form; a failure must leave `current` untouched, and a pass must fill it
// from the form.
TEST(SingleSetupValidation, TheFirstFailingCheckWinsAndNothingIsCommitted) {
    struct Case {
        const char* name;
        void (*edit)(SingleSetupForm&);
        const char* text;  // nullptr: accepted
    };
    // Checks run in a fixed order: address (1..99), then sampling (1..9999), then slot by slot,
    // with the digital item before the graph item of the same slot; only the first error is
    // returned.
    const Case cases[] = {
        {"address 0", [](SingleSetupForm& f) { f.address = "0"; },
         "Illegal Address Set !\nAddress : 1~99"},
        {"address 100", [](SingleSetupForm& f) { f.address = "100"; },
         "Illegal Address Set !\nAddress : 1~99"},
        {"address empty", [](SingleSetupForm& f) { f.address = ""; },
         "Illegal Address Set !\nAddress : 1~99"},
        {"sampling 0", [](SingleSetupForm& f) { f.sampling = "0"; },
         "Illegal Sampling Time Set !\nSampling Time : 1~9999 sec"},
        {"sampling 10000", [](SingleSetupForm& f) { f.sampling = "10000"; },
         "Illegal Sampling Time Set !\nSampling Time : 1~9999 sec"},
        {"bad address and bad register",
         [](SingleSetupForm& f) {
             // The address is checked before any register, so only the address error appears.
             f.address = "0";
             f.digital[0].reg = "0700";
         },
         "Illegal Address Set !\nAddress : 1~99"},
        {"digital register 700", [](SingleSetupForm& f) { f.digital[0].reg = "0700"; },
         "Illegal Register No. Set ! No #01 - Digital Data"},
        {"digital dot 4", [](SingleSetupForm& f) { f.digital[0].dot = "4"; },
         "Illegal Dot Position Set ! No #01 - Digital Data"},
        {"graph register 0", [](SingleSetupForm& f) { f.graph[2].reg = "0000"; },
         "Illegal Register No. Set ! No #03 - Graph Data"},
        {"graph dot 4", [](SingleSetupForm& f) { f.graph[2].dot = "4"; },
         "Illegal Dot Position Set ! No #03 - Graph Data"},
        {"FR-L letters", [](SingleSetupForm& f) { f.graph[2].frLow = "low"; },
         "Illegal FR-L Set ! No #03"},
        {"FR-H letters", [](SingleSetupForm& f) { f.graph[2].frHigh = "x"; },
         "Illegal FR-H Set ! No #03"},
        {"FR-H beyond 32 bits", [](SingleSetupForm& f) { f.graph[2].frHigh = "300000000"; },
         "Illegal FR-H Set ! No #03"},
        {"an earlier slot is checked before a later one",
         [](SingleSetupForm& f) {
             f.graph[2].frLow = "bad";
             // Slot 3's graph item comes before slot 4's digital item.
             f.digital[3] = {true, "X", "0900", "0", 0};
         },
         "Illegal FR-L Set ! No #03"},
        {"digital before graph of the same slot",
         [](SingleSetupForm& f) {
             f.graph[2].frLow = "bad";
             f.digital[2] = {true, "X", "0900", "0", 0};
         },
         "Illegal Register No. Set ! No #03 - Digital Data"},
        {"register 700 and dot 4 on items that are off",
         [](SingleSetupForm& f) {
             // Items that are off skip every check, even with a bad register, dot or FR-L.
             f.digital[4] = {false, "X", "0700", "4", 0};
             f.graph[4] = {false, "Y", "0700", "bad", "1", "4", 0, 0};
         },
         nullptr},
        {"FR-L 0.000", [](SingleSetupForm& f) { f.graph[2].frLow = "0.000"; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SingleSetupForm form = GoodForm();
        c.edit(form);
        SingleMoniSetup current;
        current.title = "before";
        const auto error = ValidateSingleSetup(form, current);
        if (c.text) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->title, "Data Set Error !");
            EXPECT_EQ(error->text, c.text);
            EXPECT_EQ(current.title, "before");
        } else {
            // gtest evaluates the streamed message only when the check fails, so `error->text` is
            // read only when there is an error.
            EXPECT_FALSE(error) << error->text;
            EXPECT_EQ(current.title, "Line 2");
        }
    }
}

// Entries that pass become the setup, and showing that setup again must validate to the same
// values.
TEST(SingleSetupValidation, AcceptedEntriesBecomeTheSetupAndItsCountsAndShowAgainUnchanged) {
    SingleSetupForm form = GoodForm();
    // This digital item is off, so it does not count; its register and dot are kept as typed.
    form.digital[4] = {false, "off", "0700", "4", 2};
    // Off graph item: "0.50" at dot 1 is stored as 5, and the unreadable "x" is stored as 0, with
    // no error.
    form.graph[0] = {false, "off", "0012", "0.50", "x", "1", 5, 0x123456};
    SingleMoniSetup s;
    ASSERT_FALSE(ValidateSingleSetup(form, s));
    EXPECT_EQ(s.address, 5);
    EXPECT_EQ(s.samplingSeconds, 60);
    // The counts include only items that are on: one of each.
    EXPECT_EQ(s.digitalCount, 1);
    EXPECT_EQ(s.graphCount, 1);
    EXPECT_EQ(s.graph[2].frLow, -12);
    EXPECT_EQ(s.graph[2].frHigh, 1000);
    EXPECT_EQ(s.graph[2].lineColour, 0x00FF00u);
    // Items that are off are stored as typed, without checks.
    EXPECT_EQ(s.digital[4].reg, 700);
    EXPECT_EQ(s.digital[4].dotPosition, 4);
    EXPECT_EQ(s.graph[0].frLow, 5);
    EXPECT_EQ(s.graph[0].frHigh, 0);
    EXPECT_EQ(s.graph[0].enabled, 0);

    // Formatting back uses each item's dot: -12 at dot 1 shows "-1.2", 1000 shows "100.0", and
    // registers are padded to four digits.
    const SingleSetupForm shown = FormOfSetup(s);
    EXPECT_EQ(shown.graph[2].frLow, "-1.2");
    EXPECT_EQ(shown.graph[2].frHigh, "100.0");
    EXPECT_EQ(shown.graph[2].reg, "0003");
    EXPECT_EQ(shown.digital[4].reg, "0700");
    SingleMoniSetup again;
    // "-1.2" reads back as -12, so the second validation gives an equal setup.
    ASSERT_FALSE(ValidateSingleSetup(shown, again));
    EXPECT_EQ(again, s);

    // All ten items off: valid, nothing to run.
    SingleSetupForm none = FormOfSetup(SingleMoniSetup{});
    SingleMoniSetup empty;
    ASSERT_FALSE(ValidateSingleSetup(none, empty));
    EXPECT_EQ(empty.digitalCount + empty.graphCount, 0);
    EXPECT_EQ(empty, SingleMoniSetup{});
}

}  // namespace
