// The trend setup file and the setup's validation rules.
#include "trend/trend_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/cp949.h"
#include "base/files.h"
#include "support/scratch_dir.h"

namespace {

// A setup whose every field holds a different value, so that a misplaced field shows.
TrendSettings Distinct() {
    // Rows 0, 3, 6 and 9 are on, which matches enabledCount 4. FR-L is negative and FR-H is above
    // 65535, so a field's sign and all 32 of its bits must survive.
    TrendSettings s = TrendSettings::Defaults();
    s.title = "Kiln 3 \xEC\x98\xA8\xEB\x8F\x84";  // "Kiln 3 온도"
    s.samplingSeconds = 9999;
    for (int i = 0; i < kTrendRows; ++i) {
        const auto r = static_cast<std::size_t>(i);
        s.enabled[r] = i % 3 == 0 ? 1 : 0;
        s.addresses[r] = 10 + i;
        s.tags[r] = "tag" + std::to_string(i);
        s.registers[r] = 100 + i;
        s.frLow[r] = -1000 - i;
        s.frHigh[r] = 70000 + i;
        s.dotPosition[r] = i % 4;
        s.colours[r] = 0x00102030u + static_cast<std::uint32_t>(i);
    }
    s.enabledCount = 4;
    return s;
}

// The file image built by hand from the field table.
Bytes HandImage(const TrendSettings& s) {
    // Layout, with every integer 32-bit little-endian: title 0-83, sampling 84, enabled 88,
    // addresses 128, tags from 168 in 11-byte fields ending at 277 (278 and 279 stay zero),
    // registers 280, FR-L 320, FR-H 360, dot 400, colour 440 and enabled count 480, 484 bytes in
    // all.
    Bytes b(484, 0);
    // The title is stored in code page 949, so its byte count can differ from the UTF-8 text; the
    // zero-filled buffer supplies the terminators.
    const std::string title = Utf8ToCp949(s.title);
    std::copy(title.begin(), title.end(), b.begin());
    auto put = [&](std::size_t at, std::uint32_t v) { PutU32LE(b.data() + at, v); };
    put(84, static_cast<std::uint32_t>(s.samplingSeconds));
    for (std::size_t i = 0; i < 10; ++i) {
        put(88 + 4 * i, static_cast<std::uint32_t>(s.enabled[i]));
        put(128 + 4 * i, static_cast<std::uint32_t>(s.addresses[i]));
        std::copy(s.tags[i].begin(), s.tags[i].end(), b.begin() + 168 + 11 * static_cast<long>(i));
        put(280 + 4 * i, static_cast<std::uint32_t>(s.registers[i]));
        // A negative FR-L is stored as its two's-complement bits, e.g. -1000 becomes 0xFFFFFC18.
        put(320 + 4 * i, static_cast<std::uint32_t>(s.frLow[i]));
        put(360 + 4 * i, static_cast<std::uint32_t>(s.frHigh[i]));
        put(400 + 4 * i, static_cast<std::uint32_t>(s.dotPosition[i]));
        put(440 + 4 * i, s.colours[i]);
    }
    put(480, static_cast<std::uint32_t>(s.enabledCount));
    return b;
}

TEST(TrendFile, ImageMatchesTheFieldTableAndReadsBackUnchanged) {
    const TrendSettings s = Distinct();
    const Bytes image = EncodeTrendSettings(s);
    ASSERT_EQ(image.size(), 484u);
    // Equality on the whole image checks every offset at once; because every field of Distinct
    // holds a different value, a field written at the wrong offset shows here.
    EXPECT_EQ(image, HandImage(s));

    ScratchDir dir;
    const std::string path = dir.File("kiln.TRD");
    ASSERT_TRUE(SaveTrendFile(path, s));
    // The saved file holds exactly the encoded image, and loading then re-encoding gives the same
    // image back, so every field survives the round trip.
    EXPECT_EQ(ReadFileBytes(path), image);
    const auto back = LoadTrendFile(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(EncodeTrendSettings(*back), image);
    EXPECT_EQ(back->title, s.title);
    EXPECT_EQ(back->frLow, s.frLow);
    EXPECT_EQ(back->colours, s.colours);
}

TEST(TrendFile, ShortOrMissingFilesAreRefusedAndASaveKeepsTheOldFileOnFailure) {
    ScratchDir dir;
    const std::string shortFile = dir.File("short.TRD");
    // A 100-byte file is shorter than the 484-byte image and is refused, as is a file that does
    // not exist.
    std::ofstream(shortFile, std::ios::binary) << std::string(100, 'x');
    EXPECT_FALSE(LoadTrendFile(shortFile).has_value());
    EXPECT_FALSE(LoadTrendFile(dir.File("missing.TRD")).has_value());
    // Longer files give their first 484 bytes.
    Bytes longer = EncodeTrendSettings(Distinct());
    // Bytes past 484 are filled with 0xEE; the load still succeeds, and samplingSeconds 9999 shows
    // that the first 484 bytes were decoded.
    longer.resize(600, 0xEE);
    ASSERT_TRUE(WriteFileAtomically(dir.File("long.TRD"), longer));
    const auto loaded = LoadTrendFile(dir.File("long.TRD"));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->samplingSeconds, 9999);
    // A folder that does not exist cannot be written.
    EXPECT_FALSE(SaveTrendFile(dir.File("no/such/folder/x.TRD"), Distinct()));
}

TEST(TrendFile, TextsAreCutOnACharacterBoundaryInsideTheirFields) {
    TrendSettings s = TrendSettings::Defaults();
    s.title = std::string(80, 'a');
    s.tags[0].clear();
    for (int k = 0; k < 10; ++k)
        s.tags[0] += "\xED\x95\x9C";  // "한", two bytes in code page 949
    // The two characters follow 80 letters, so the title is 84 bytes in code page 949 before
    // encoding.
    s.title += "\xED\x95\x9C\xED\x95\x9C";
    const Bytes image = EncodeTrendSettings(s);
    // Title: 80 letters and one two-byte character fill 82 bytes; a second would leave no
    // room for the NUL in 84, so it is dropped whole.
    const auto back = DecodeTrendSettings(image);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->title, std::string(80, 'a') + "\xED\x95\x9C");
    // Tag: five two-byte characters fill ten bytes, the NUL the eleventh.
    std::string five;
    for (int k = 0; k < 5; ++k)
        five += "\xED\x95\x9C";
    EXPECT_EQ(back->tags[0], five);
    // Offset 178 is the eleventh byte of tag 0's field, just after the five characters.
    EXPECT_EQ(image[168 + 10], 0);
}

// ---- validation ----

TrendFormTexts DefaultForm() {
    // Every row is off and holds values that would fail if it were on (address 0, register 0000),
    // so only the rows a case turns on are checked.
    TrendFormTexts f;
    f.title = "Untitled";
    f.sampling = "5";
    for (auto& row : f.rows) {
        row.on = false;
        row.address = " 0";
        row.tag = "nonamed";
        row.reg = "0000";
        row.frLow = "0";
        row.frHigh = "1";
        row.dot = "0";
    }
    return f;
}

// A row that passes every check: address 1, register 1 and range 0.0 to 100.0 at one decimal.
TrendRowTexts GoodRow() {
    TrendRowTexts r;
    r.on = true;
    r.address = " 1";
    r.tag = "PV";
    r.reg = "0001";
    r.frLow = "0.0";
    r.frHigh = "100.0";
    r.dot = "1";
    return r;
}

TEST(TrendValidation, TheFirstFailingEntryGivesItsMessageAndNothingIsStored) {
    // `message` is the expected error text, and `ownedByDialog` is the flag the error must carry,
    // true in this table only for the sampling errors.
    struct Case {
        const char* name;
        void (*edit)(TrendFormTexts&);
        const char* message;  // empty: accepted
        bool ownedByDialog;
    };
    // "sampling 12ab" is accepted because only its leading 12 counts. FR-L 300000000.0 at dot 1
    // scales to 3,000,000,000, above the 32-bit limit of 2,147,483,647, so it fails.
    const Case cases[] = {
        {"sampling 0", [](TrendFormTexts& f) { f.sampling = "0"; },
         "Illega Sampling Time Set !\nSampling Time : 1~9999 sec", true},
        {"sampling 10000", [](TrendFormTexts& f) { f.sampling = "10000"; },
         "Illega Sampling Time Set !\nSampling Time : 1~9999 sec", true},
        {"sampling letters", [](TrendFormTexts& f) { f.sampling = "ab"; },
         "Illega Sampling Time Set !\nSampling Time : 1~9999 sec", true},
        {"sampling 12ab", [](TrendFormTexts& f) { f.sampling = "12ab"; }, "", false},
        {"sampling wins over rows",
         [](TrendFormTexts& f) {
             // Sampling is checked before any row, so row 1's bad address is not the error
             // reported.
             f.sampling = "0";
             f.rows[0].address = "0";
         },
         "Illega Sampling Time Set !\nSampling Time : 1~9999 sec", true},
        {"address 0 on", [](TrendFormTexts& f) { f.rows[2].address = "0"; },
         "Illegal Address Set ! No #03", false},
        {"address 100 on", [](TrendFormTexts& f) { f.rows[3].address = "100"; },
         "Illegal Address Set ! No #04", false},
        {"address on a tenth row",
         [](TrendFormTexts& f) {
             f.rows[9] = GoodRow();
             // Rows are numbered from 1 in two digits, so the tenth row shows as #10.
             f.rows[9].address = "";
         },
         "Illegal Address Set ! No #10", false},
        {"register 700", [](TrendFormTexts& f) { f.rows[1].reg = "0700"; },
         "Illegal Register No. Set ! No #02", false},
        {"register 0", [](TrendFormTexts& f) { f.rows[1].reg = "0"; },
         "Illegal Register No. Set ! No #02", false},
        {"dot 4", [](TrendFormTexts& f) { f.rows[0].dot = "4"; },
         "Illegal Dot Position Set ! No #01", false},
        {"FR-L abc", [](TrendFormTexts& f) { f.rows[0].frLow = "abc"; },
         "Illegal FR-L Set ! No #01", false},
        {"FR-H empty", [](TrendFormTexts& f) { f.rows[0].frHigh = ""; },
         "Illegal FR-H Set ! No #01", false},
        {"FR-L beyond 32 bits", [](TrendFormTexts& f) { f.rows[0].frLow = "300000000.0"; },
         "Illegal FR-L Set ! No #01", false},
        {"address before register in a row",
         [](TrendFormTexts& f) {
             // Within one row the address is checked before the register.
             f.rows[3].reg = "999";
             f.rows[3].address = "0";
         },
         "Illegal Address Set ! No #04", false},
        {"earlier row wins",
         [](TrendFormTexts& f) {
             // Rows are checked in order, so row 2's dot error is reported ahead of row 4's FR-L
             // error.
             f.rows[3].frLow = "x";
             f.rows[1].dot = "9";
         },
         "Illegal Dot Position Set ! No #02", false},
        {"FR-L 0.000 accepted", [](TrendFormTexts& f) { f.rows[0].frLow = "0.000"; }, "", false},
        {"FR-L above FR-H accepted",
         [](TrendFormTexts& f) {
             // No check compares FR-L with FR-H.
             f.rows[0].frLow = "50";
             f.rows[0].frHigh = "10";
         },
         "", false},
        {"off row holds anything",
         [](TrendFormTexts& f) {
             // An off row is not checked at all.
             f.rows[5].on = false;
             f.rows[5].address = "0";
             f.rows[5].frLow = "abc";
             f.rows[5].dot = "7";
         },
         "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrendFormTexts form = DefaultForm();
        // Rows 1 to 4 are on and valid and the rest are off before each case applies its edit.
        for (int i = 0; i < 4; ++i)
            form.rows[static_cast<std::size_t>(i)] = GoodRow();
        c.edit(form);
        // `out` starts with a known title, so a failing form can be shown to leave it unchanged.
        TrendSettings out = TrendSettings::Defaults();
        out.title = "before";
        const auto error = ValidateTrendForm(form, out);
        if (std::string(c.message).empty()) {
            // The text after << is built only when the expectation fails, that is, only when error
            // holds a value.
            EXPECT_FALSE(error.has_value()) << error->text;
        } else {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->text, c.message);
            EXPECT_EQ(error->ownedByDialog, c.ownedByDialog);
            EXPECT_EQ(out.title, "before");
        }
    }
}

TEST(TrendValidation, AcceptedFormTakesEveryRowAndReadsDecimalsByTheRowsDot) {
    TrendFormTexts form = DefaultForm();
    // A 90-letter title is cut to 80.
    form.title = std::string(90, 'T');
    form.sampling = "12ab";
    // Decimals are scaled by ten to the power of the row's dot and cut toward zero: 0.15 × 10 =
    // 1.5 gives 1, and -1.25 × 10 = -12.5 gives -12.
    form.rows[0] = GoodRow();
    form.rows[0].frLow = "0.15";    // dot 1: 1
    form.rows[0].frHigh = "-1.25";  // dot 1: -12
    form.rows[0].colour = 0x0000FF;
    form.rows[4] = GoodRow();
    // Dot 3 multiplies by 1000, so 0.5 gives 500 and 12 gives 12000; address 99 and register 699
    // sit just under the rejected 100 and 700.
    form.rows[4].dot = "3";
    form.rows[4].frLow = "0.5";  // 500
    form.rows[4].frHigh = "12";  // 12000
    form.rows[4].address = "99";
    form.rows[4].reg = "699";
    // Row 7 is off: its address is kept as it is, its unreadable FR-L becomes 0 and its tag is cut
    // to ten characters.
    form.rows[7].address = "42";  // off row: taken as it is
    form.rows[7].frLow = "abc";
    form.rows[7].tag = "ABCDEFGHIJKL";
    TrendSettings out;
    ASSERT_FALSE(ValidateTrendForm(form, out).has_value());
    EXPECT_EQ(out.title, std::string(80, 'T'));
    EXPECT_EQ(out.samplingSeconds, 12);
    // Only rows 0 and 4 are on, so two rows are counted.
    EXPECT_EQ(out.enabledCount, 2);
    EXPECT_EQ(out.enabled[0], 1);
    EXPECT_EQ(out.enabled[7], 0);
    EXPECT_EQ(out.frLow[0], 1);
    EXPECT_EQ(out.frHigh[0], -12);
    EXPECT_EQ(out.colours[0], 0x0000FFu);
    EXPECT_EQ(out.frLow[4], 500);
    EXPECT_EQ(out.frHigh[4], 12000);
    EXPECT_EQ(out.addresses[4], 99);
    EXPECT_EQ(out.registers[4], 699);
    EXPECT_EQ(out.addresses[7], 42);
    EXPECT_EQ(out.frLow[7], 0);
    EXPECT_EQ(out.tags[7], "ABCDEFGHIJ");

    // TrendChannels lists only the rows that are on, in row order, so channels[1] is row 4.
    const auto channels = TrendChannels(out);
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[1].address, 99);
    EXPECT_EQ(channels[1].dotPosition, 3);
}

TEST(TrendValidation, NumbersShowByTheirDotPosition) {
    // The decimal point goes dot digits from the right, padded with zeros, so -5 at dot 2 becomes
    // "-0.05".
    EXPECT_EQ(FormatTrendScaled(1370, 0), "1370");
    EXPECT_EQ(FormatTrendScaled(1370, 1), "137.0");
    EXPECT_EQ(FormatTrendScaled(-5, 2), "-0.05");
    EXPECT_EQ(FormatTrendScaled(1, 3), "0.001");
    // LeadingInt skips leading spaces, then reads a sign and digits up to the first other
    // character. It gives 0 when no digit comes first and stops at 2147483647 when the number is
    // too big.
    EXPECT_EQ(LeadingInt("  12ab"), 12);
    EXPECT_EQ(LeadingInt("-3"), -3);
    EXPECT_EQ(LeadingInt("x1"), 0);
    EXPECT_EQ(LeadingInt("99999999999"), 2147483647);
}

}  // namespace
