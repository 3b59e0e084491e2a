// The ".MUL" file: its 56-byte rows byte for byte, and the files it must survive.
#include "monitor/multidrop_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "base/files.h"
#include "support/scratch_dir.h"

namespace {

// A row image put together field by field, as a file written elsewhere would hold it.
struct RowImage {
    // The image starts as 56 zero bytes, so a field left unset reads back as empty text or a zero
    // word. The offsets used below are: address 0 (3 bytes), title 3 (16), register1 19 (5),
    // contents1 24 (8), dotPosition1 32 (word), register2 36 (5), contents2 41 (7), dotPosition2
    // 48 (word), hasRegister2 52 (word).
    Bytes bytes = Bytes(56, 0);
    RowImage& Text(std::size_t at, std::size_t size, const std::string& raw) {
        // A text may fill its whole field with no NUL, as a file written elsewhere can. The clamp
        // in the copy keeps a text that is too long from spilling into the next field, and the
        // expectation flags it.
        EXPECT_LE(raw.size(), size);
        std::memcpy(bytes.data() + at, raw.data(), std::min(raw.size(), size));
        return *this;
    }
    RowImage& Word(std::size_t at, std::int32_t v) {
        // Words are stored as 32-bit little-endian values at the given offset.
        PutI32LE(bytes.data() + at, v);
        return *this;
    }
};

// Row "07", title "온도 A" (code page 949), register 0100 "PV" with 1 decimal, register 0002
// "SV" with 2 decimals.
Bytes TwoValueRow() {
    return RowImage()
        .Text(0, 3, "07")
        .Text(3, 16, "\xbf\xc2\xb5\xb5 A")
        .Text(19, 5, "0100")
        .Text(24, 8, "PV")
        .Word(32, 1)
        .Text(36, 5, "0002")
        .Text(41, 7, "SV")
        .Word(48, 2)
        .Word(52, 1)
        .bytes;
}

// A row with only the first register: register2, contents2 and hasRegister2 stay all zero bytes.
Bytes OneValueRow(const std::string& address) {
    return RowImage()
        .Text(0, 3, address)
        .Text(3, 16, "Oven")
        .Text(19, 5, "0001")
        .Text(24, 8, "TEMP")
        .Word(32, 0)
        .bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Two rows of 56 bytes each make a 112-byte image. The test checks decoding and then three ways of
// writing back: to memory, to disk, and reloaded from disk.
TEST(MultiDropFile, RowsDecodeFieldByFieldAndWriteBackByteForByte) {
    const Bytes image = Concat({TwoValueRow(), OneValueRow("12")});
    const MultiDropTable table = MultiDropTableFromImage(image);
    ASSERT_EQ(table.count, 2);

    const MultiDropRow& a = table.rows[0];
    EXPECT_EQ(a.address, "07");
    // The title bytes in the row are code page 949, and they must decode to the same text as this
    // literal.
    EXPECT_EQ(a.title, "온도 A");
    EXPECT_EQ(a.register1, "0100");
    EXPECT_EQ(a.contents1, "PV");
    EXPECT_EQ(a.dotPosition1, 1);
    EXPECT_EQ(a.register2, "0002");
    EXPECT_EQ(a.contents2, "SV");
    EXPECT_EQ(a.dotPosition2, 2);
    EXPECT_EQ(a.hasRegister2, 1);

    const MultiDropRow& b = table.rows[1];
    EXPECT_EQ(b.address, "12");
    // The zero-filled second register of a one-value row decodes to empty texts and a 0 flag.
    EXPECT_EQ(b.register2, "");
    EXPECT_EQ(b.contents2, "");
    EXPECT_EQ(b.hasRegister2, 0);

    // Encoding must restore every byte, including the zero padding after each text, for the images
    // to compare equal.
    EXPECT_EQ(MultiDropFileImage(table), image);

    ScratchDir dir;
    const std::string path = dir.File("LINE.MUL");
    // The save writes the same 56 bytes per row, and the reloaded table encodes back to the same
    // bytes.
    ASSERT_TRUE(SaveMultiDropFile(table, path));
    EXPECT_EQ(ReadFileBytes(path), image);
    const auto reread = LoadMultiDropFile(path);
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(MultiDropFileImage(*reread), image);
}

TEST(MultiDropFile, LengthDecidesTheRowCount) {
    Bytes thirtyTwo;
    for (int i = 1; i <= 32; ++i) {
        char address[12];
        // Each row's address is its 1-based position, so the first and last loaded addresses show
        // which rows were kept.
        std::snprintf(address, sizeof address, "%02d", i);
        const Bytes row = OneValueRow(address);
        thirtyTwo.insert(thirtyTwo.end(), row.begin(), row.end());
    }
    // The loader keeps length / 56 whole rows, at most 30, and ignores any tail. For example, 100
    // bytes is one row plus a 44-byte tail, and 31 * 56 + 3 bytes is 31 rows cut to 30.
    struct Case {
        const char* what;
        std::size_t length;
        int rows;
    } cases[] = {
        {"empty file", 0, 0},
        {"shorter than a row", 55, 0},
        {"100 bytes: one row and a tail", 100, 1},
        {"two rows and a tail", 2 * 56 + 10, 2},
        {"thirty rows", 30 * 56, 30},
        {"thirty-two rows: the first thirty", 32 * 56, 30},
        {"thirty-one rows and a tail", 31 * 56 + 3, 30},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is a prefix of the 32-row image, written over the same file.
        const Bytes image(thirtyTwo.begin(), thirtyTwo.begin() + c.length);
        const std::string path = dir.File("T.MUL");
        ASSERT_TRUE(WriteFileAtomically(path, image));
        const auto table = LoadMultiDropFile(path);
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(table->count, c.rows);
        if (c.rows > 0) {
            EXPECT_EQ(table->rows[0].address, "01");
            char last[12];
            std::snprintf(last, sizeof last, "%02d", c.rows);
            EXPECT_EQ(table->rows[c.rows - 1].address, last);
        }
    }
    // A missing file gives no table at all, unlike an empty file, which loads with a count of 0.
    EXPECT_FALSE(LoadMultiDropFile(dir.File("missing.MUL")).has_value());
}

// Each text fills its field and each word is nonzero, so there are no zero bytes for a decoder to
// stop on. Decoding has to stop at the field end.
TEST(MultiDropFile, TextsWithoutTheirNulEndAtTheFieldEnd) {
    // Every byte of the row is text or 0x7F: no text may run into the next field.
    const Bytes image = RowImage()
                            .Text(0, 3, "123")
                            .Text(3, 16, "ABCDEFGHIJKLMNOP")
                            .Text(19, 5, "12345")
                            .Text(24, 8, "abcdefgh")
                            .Word(32, 0x7F7F7F7F)
                            .Text(36, 5, "98765")
                            .Text(41, 7, "uvwxyz!")
                            .Word(48, 3)
                            .Word(52, 1)
                            .bytes;
    const MultiDropRow row = MultiDropTableFromImage(image).rows[0];
    EXPECT_EQ(row.address, "123");
    EXPECT_EQ(row.title, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(row.register1, "12345");
    EXPECT_EQ(row.contents1, "abcdefgh");
    EXPECT_EQ(row.register2, "98765");
    EXPECT_EQ(row.contents2, "uvwxyz!");

    // Written back, each text keeps its NUL inside its field.
    const Bytes written = EncodeMultiDropRow(row);
    EXPECT_EQ(written[2], 0);
    EXPECT_EQ(written[18], 0);
    EXPECT_EQ(written[23], 0);
    EXPECT_EQ(written[31], 0);
    EXPECT_EQ(written[40], 0);
    EXPECT_EQ(written[47], 0);
}

// Encoding keeps one byte of each field for the NUL and never splits a two-byte character.
TEST(MultiDropFile, KoreanTextsAreCutOnACharacterBoundaryInsideTheirFields) {
    MultiDropRow row;
    row.address = "01";
    // The 16-byte title field leaves 15 bytes for text. Seven two-byte characters use 14 of them,
    // and an eighth would need 16.
    row.title = "가가가가가가가가";  // 8 characters, 16 bytes: 7 fit before the NUL
    row.register1 = "0001";
    // The 8-byte field leaves 7 bytes for text: three characters use 6, and a fourth would need 8.
    row.contents1 = "압력계가";  // 8 bytes: 3 characters fit in 8 with the NUL
    row.register2 = "0002";
    // The 7-byte field leaves 6 bytes for text: one byte for "A" plus two characters is 5, and a
    // third character would need 7.
    row.contents2 = "A압력계";  // 7 bytes: "A" and 2 characters fit in 7 with the NUL
    row.hasRegister2 = 1;
    const Bytes image = EncodeMultiDropRow(row);
    ASSERT_EQ(image.size(), 56u);

    const Bytes title(image.begin() + 3, image.begin() + 19);
    Bytes expectedTitle;
    for (int i = 0; i < 7; ++i)
        expectedTitle.insert(expectedTitle.end(), {0xb0, 0xa1});
    // There are two zero bytes: the byte where the dropped character would have started, and the
    // NUL.
    expectedTitle.insert(expectedTitle.end(), {0, 0});
    EXPECT_EQ(title, expectedTitle);

    EXPECT_EQ(Bytes(image.begin() + 24, image.begin() + 32),
              (Bytes{0xbe, 0xd0, 0xb7, 0xc2, 0xb0, 0xe8, 0, 0}));
    EXPECT_EQ(Bytes(image.begin() + 41, image.begin() + 48),
              (Bytes{'A', 0xbe, 0xd0, 0xb7, 0xc2, 0, 0}));
    // Cutting overlong texts never shifts the fields that follow them.
    EXPECT_EQ(image[36], '0');  // register 2 starts where it should

    const MultiDropRow back = DecodeMultiDropRow(image.data());
    EXPECT_EQ(back.title, "가가가가가가가");
    EXPECT_EQ(back.contents1, "압력계");
    EXPECT_EQ(back.contents2, "A압력");
    // FitMulField makes the same cut on its own as the encoder made in the title field.
    EXPECT_EQ(FitMulField("가가가가가가가가", kMulTitleSize), "가가가가가가가");
}

TEST(MultiDropFile, AFailedSaveKeepsThePreviousFile) {
    ScratchDir dir;
    MultiDropTable table;
    table.count = 1;
    table.rows[0] = MultiDropTableFromImage(OneValueRow("05")).rows[0];
    const std::string path = dir.File("KEEP.MUL");
    ASSERT_TRUE(SaveMultiDropFile(table, path));
    // A path inside a folder that does not exist makes the save return false.
    EXPECT_FALSE(SaveMultiDropFile(table, dir.File("no-such-folder/X.MUL")));
    // The earlier 56-byte file is still there and whole after the failed save.
    EXPECT_EQ(ReadFileBytes(path)->size(), 56u);
}

}  // namespace
