/*
 * Checks the fixed-layout graph records: single and trend headers and samples decode from byte
 * images built by the fixtures, and encoding a decoded record gives back the same image byte for
 * byte. Text fields are code page 949 in the image and UTF-8 in the records. They are cut to fit
 * their field on a character boundary, with the terminator kept inside the field. A short image
 * decodes as far as its bytes go and leaves every later field zero. The tests also check how a
 * header file path is derived from a graph file path, and the size, lookups and fit of the unit
 * text table.
 */
#include "graphdata/graph_records.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/cp949.h"
#include "graph_fixtures.h"
#include "graphdata/unit_table.h"

namespace {

TEST(GraphRecords, SingleHeaderDecodesEveryFieldAtItsOffsetAndEncodesBackExactly) {
    // The final comparison re-encodes the decoded header and expects the fixture exactly, so any
    // field the decoder skipped or read at the wrong offset shows up as a byte difference.
    const Bytes image = fixtures::SingleHeader(0, 2);
    const SingleGraphHeader h = DecodeSingleGraphHeader(image.data(), image.size());
    EXPECT_EQ(h.inUse, 0);
    EXPECT_EQ(h.channelCount, 2);
    EXPECT_EQ(h.title, "Oven A");
    EXPECT_EQ(h.address, 7);
    EXPECT_EQ(h.samplingSeconds, 5);
    EXPECT_EQ(h.tags[0], "PV");
    EXPECT_EQ(h.tags[1], "SV");
    EXPECT_EQ(h.registers[1], 300);
    EXPECT_EQ(h.frHigh[0], 1000);
    EXPECT_EQ(h.frLow[0], 0);
    EXPECT_EQ(h.dotPosition[1], 1);
    EXPECT_EQ(h.unitIndex[1], 3);
    EXPECT_EQ(h.colours[0], 0x0000FFu);
    EXPECT_EQ(h.colours[1], 0xFF0000u);
    EXPECT_EQ(EncodeSingleGraphHeader(h), image);
}

TEST(GraphRecords, TrendHeaderDecodesEveryFieldAtItsOffsetAndEncodesBackExactly) {
    const Bytes image = fixtures::TrendHeader(1, 10);
    const TrendGraphHeader h = DecodeTrendGraphHeader(image.data(), image.size());
    EXPECT_EQ(h.inUse, 1);
    EXPECT_EQ(h.channelCount, 10);
    EXPECT_EQ(h.title, "Line 3 trend");
    EXPECT_EQ(h.samplingSeconds, 2);
    EXPECT_EQ(h.addresses[9], 10);
    EXPECT_EQ(h.tags[9], "CH10");
    EXPECT_EQ(h.registers[4], 104);
    EXPECT_EQ(h.frLow[3], -100);
    EXPECT_EQ(h.frHigh[3], 900);
    EXPECT_EQ(h.colours[9], 0x010203u * 10);
    EXPECT_EQ(EncodeTrendGraphHeader(h), image);
}

TEST(GraphRecords, SampleRoundTripsWithSignedValues) {
    Bytes image = fixtures::Sample(3, 75, 0);
    // Values are 32-bit little-endian slots starting at byte 20, so slot 2 sits at 20 + 4 * 2 =
    // 28; -32768 checks that the sign survives both decoding and encoding.
    PutI32LE(image.data() + 20 + 4 * 2, -32768);
    const GraphSample s = DecodeGraphSample(image.data(), image.size());
    EXPECT_EQ(s.date, "2026-03-03");
    EXPECT_EQ(s.time, "10:01:15");
    EXPECT_EQ(s.values[2], -32768);
    EXPECT_EQ(s.values[9], 9);
    EXPECT_EQ(EncodeGraphSample(s), image);

    // Text other than ASCII in a sample is still code page 949.
    const std::string hangul = Utf8ToCp949("오전");
    // The time field starts at byte 11; copying size() + 1 bytes brings the terminator along, so
    // the decoder stops right after the converted text.
    std::memcpy(image.data() + 11, hangul.data(), hangul.size() + 1);
    EXPECT_EQ(DecodeGraphSample(image.data(), image.size()).time, "오전");
}

TEST(GraphRecords, ShortImageIsReadAsFarAsItGoesWithTheRestZero) {
    // The image stops in the middle of the title: count and title start are kept.
    const Bytes image = fixtures::SingleHeader(0, 2);
    // Eleven bytes reach only three characters into the title, which starts at byte 8, hence
    // "Ove"; the channel count lies before byte 8 and is read whole.
    const SingleGraphHeader h = DecodeSingleGraphHeader(image.data(), 11);
    EXPECT_EQ(h.channelCount, 2);
    EXPECT_EQ(h.title, "Ove");
    EXPECT_EQ(h.address, 0);
    EXPECT_EQ(h.colours[0], 0u);
    // A null image of size 0 is expected to give a zeroed header.
    const TrendGraphHeader t = DecodeTrendGraphHeader(nullptr, 0);
    EXPECT_EQ(t.channelCount, 0);
}

TEST(GraphRecords, TextFieldsAreCodePage949CutToFitWithTerminator) {
    SingleGraphHeader h;
    h.title = "온도";
    h.tags[0] = "ABCDEFGHIJKLMN";  // longer than the 10 characters a tag holds
    h.tags[1] = "가나다라마바";    // 12 bytes in code page 949
    const Bytes image = EncodeSingleGraphHeader(h);
    // The title field begins at byte 8 and holds code page 949 bytes, not UTF-8, up to its
    // terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data() + 8)), Utf8ToCp949("온도"));
    // Tag 0 starts at byte 100 and holds ten characters, so byte 110 is the terminator even though
    // the text given was fourteen characters long.
    EXPECT_EQ(image[100 + 10], 0);  // tag 0 terminated inside its field
    const SingleGraphHeader back = DecodeSingleGraphHeader(image.data(), image.size());
    EXPECT_EQ(back.title, "온도");
    EXPECT_EQ(back.tags[0], "ABCDEFGHIJ");
    // Five of the two-byte characters fill the ten bytes a tag holds; the sixth would need bytes
    // 10 and 11, so the cut falls between characters rather than inside one.
    EXPECT_EQ(back.tags[1], "가나다라마");  // cut on a character boundary
}

TEST(GraphRecords, HeaderPathCutsFourCharactersWhateverTheyAre) {
    struct Case {
        const char* path;
        GraphKind kind;
        const char* header;
    } cases[] = {
        {"/d/SGRAPH/run1.GRS", GraphKind::Single, "/d/SGRAPH/run1.hds"},
        {"/d/TGRAPH/run1.GRT", GraphKind::Trend, "/d/TGRAPH/run1.hdt"},
        {"ABCDEF", GraphKind::Single, "AB.hds"},
        {"/d/x.G", GraphKind::Trend, "/d.hdt"},
        {"abc", GraphKind::Single, ".hds"},
        {"/d/기록.가나", GraphKind::Single, "/d/기.hds"},  // characters, not bytes
    };
    // Four characters are dropped from the end whatever they are, then .hds or .hdt is added by
    // kind: "ABCDEF" keeps "AB", "abc" keeps nothing, and the eight-character Korean path keeps
    // "/d/기".
    for (const Case& c : cases)
        EXPECT_EQ(GraphHeaderPath(c.path, c.kind), c.header) << c.path;
}

TEST(UnitTable, HoldsFiftyFiveTextsThatFitEightBytesOfCodePage949) {
    ASSERT_EQ(UnitTable.size(), 55u);
    EXPECT_EQ(UnitText(0), "none");
    EXPECT_EQ(UnitText(1), "℃");
    EXPECT_EQ(UnitText(2), "℉");
    EXPECT_EQ(UnitText(8), "㎥/min");
    EXPECT_EQ(UnitText(24), "cm²");
    EXPECT_EQ(UnitText(43), "hour");
    EXPECT_EQ(UnitText(52), "x10³");
    EXPECT_EQ(UnitText(54), "F");
    // Any index outside 0 to 54, above or below, gives an empty text.
    EXPECT_EQ(UnitText(55), "");
    EXPECT_EQ(UnitText(-1), "");
    for (const char* text : UnitTable) {
        const std::string bytes = Utf8ToCp949(text);
        EXPECT_LE(bytes.size(), 8u) << text;
        // A '?' in the converted bytes is taken as the mark of a character that has no code page
        // 949 form.
        EXPECT_EQ(bytes.find('?'), std::string::npos) << text << " has no code page 949 form";
        EXPECT_EQ(Cp949ToUtf8(bytes), text);
    }
}

}  // namespace
