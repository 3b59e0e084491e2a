/*
 * Checks the request frames and reply parsing of the controller link. Each frame is STX, a
 * two-digit address and a command, then optional comma fields and CR LF. A two-digit decimal count
 * precedes the registers, which are written as four decimal digits, while values are four
 * uppercase hex digits of their low 16 bits. On the reply side it checks hex field conversion,
 * classification into OK, ER or neither, and where the n-th field sits after the first OK.
 */
#include "link/frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Wraps builders that take only a buffer and an address; the length they return is the frame size.
std::string Frame(int (*build)(char*, int), int address) {
    char tx[kFrameSize];
    const int n = build(tx, address);
    return std::string(tx, static_cast<std::size_t>(n));
}

std::string S(const char* body) {
    return std::string("\x02") + body + "\r\n";
}

}  // namespace

TEST(Frames, ReadOfTwoRegistersIsTwentyOneBytes) {
    char tx[kFrameSize];
    const std::vector<int> regs = {610, 611};
    const int n = BuildRegisterRead(tx, 1, regs);
    // 1 STX + 2 address + 3 command + 3 for ",02" + 2 × 5 per register + 2 line end = 21 bytes.
    ASSERT_EQ(n, 21);
    EXPECT_EQ(std::string(tx, 21), S("01DRR,02,0610,0611"));
}

TEST(Frames, WriteCarriesTheLow16BitsInUppercaseHex) {
    char tx[kFrameSize];
    const std::vector<RegisterWrite> writes = {{610, 100}, {612, -200}};
    const int n = BuildRegisterWrite(tx, 12, writes);
    EXPECT_EQ(std::string(tx, static_cast<std::size_t>(n)), S("12DWR,02,0610,0064,0612,FF38"));

    // 70000 keeps its low 16 bits, 70000 − 65536 = 4464 = 0x1170, and −1 becomes FFFF.
    const std::vector<RegisterWrite> edges = {{1, 32767}, {2, -32768}, {3, 70000}, {4, -1}};
    const int m = BuildRegisterWrite(tx, 99, edges);
    EXPECT_EQ(std::string(tx, static_cast<std::size_t>(m)),
              S("99DWR,04,0001,7FFF,0002,8000,0003,1170,0004,FFFF"));
}

TEST(Frames, EveryBuilderFormatsItsRequest) {
    char tx[kFrameSize];
    auto str = [&](int n) { return std::string(tx, static_cast<std::size_t>(n)); };
    EXPECT_EQ(Frame(BuildWho, 7), S("07WHO"));
    EXPECT_EQ(Frame(BuildMonitorRead, 42), S("42DMC"));
    EXPECT_EQ(str(BuildTrendRead(tx, 3, 18)), S("03DRR,01,0018"));
    EXPECT_EQ(str(BuildMultidropRead(tx, "05", "0100")), S("05DRR,03,0017,0009,0100"));
    EXPECT_EQ(str(BuildMultidropRead(tx, "05", "0100", "0300")), S("05DRR,04,0017,0009,0100,0300"));
    EXPECT_EQ(str(BuildModeWrite(tx, 1, 2)), S("01DWS,01,0100,0002"));
    EXPECT_EQ(str(BuildRunStopWrite(tx, 1, 1)), S("01DWS,01,0101,0001"));
    EXPECT_EQ(str(BuildSvNumberWrite(tx, 1, 3)), S("01DWS,01,0300,0003"));
    // SV index 0 goes to register 301 and index 2 to register 303; 1500 is 0x05DC and −5 is FFFB.
    EXPECT_EQ(str(BuildSvWrite(tx, 1, 0, 1500)), S("01DWS,01,0301,05DC"));
    EXPECT_EQ(str(BuildSvWrite(tx, 1, 2, -5)), S("01DWS,01,0303,FFFB"));
    const std::vector<int> user = {100, 18, 601};
    // The user registers come first and the seven fixed ones follow with no repeats removed, so
    // 100 and 18 appear twice and the count is 3 + 7 = 10.
    EXPECT_EQ(str(BuildMonitorList(tx, 9, user)),
              S("09DMS,10,0100,0018,0601,0100,0018,0300,0301,0302,0303,0614"));
    EXPECT_EQ(str(BuildMonitorList(tx, 9, {})), S("09DMS,07,0100,0018,0300,0301,0302,0303,0614"));
}

TEST(Frames, LargestUploadRequestFitsTheBuffer) {
    char tx[kFrameSize];
    std::vector<int> regs(28, 9999);
    const int n = BuildRegisterRead(tx, 99, regs);
    // 28 registers make 1 + 2 + 3 + 3 + 140 + 2 = 151 bytes, and the count field at byte 6 is
    // decimal ",28".
    EXPECT_EQ(n, 1 + 2 + 3 + 3 + 28 * 5 + 2);
    EXPECT_EQ(std::string(tx + 6, 3), ",28");
}

struct HexCase {
    const char* text;
    bool valid;
    int asSigned;
    int asUnsigned;
};

TEST(FieldConversion, HexFieldsConvertOrFail) {
    // Only exactly four uppercase hex digits convert; lowercase, spaces, three or five digits and
    // empty text all fail. The signed form reads the 16 bits as two's complement, so 8000 is
    // −32768 signed but 32768 unsigned.
    const HexCase cases[] = {
        {"0000", true, 0, 0},          {"0064", true, 100, 100},  {"7FFF", true, 32767, 32767},
        {"8000", true, -32768, 32768}, {"FFFF", true, -1, 65535}, {"FF38", true, -200, 65336},
        {"00ff", false, 0, 0},         {"00 1", false, 0, 0},     {"123", false, 0, 0},
        {"12345", false, 0, 0},        {"", false, 0, 0},         {"G000", false, 0, 0},
    };
    for (const HexCase& c : cases) {
        // 12345 is a sentinel; values are checked only on success, so what a failed conversion
        // leaves behind is not tested.
        int s = 12345, u = 12345;
        EXPECT_EQ(HexToSigned(c.text, s), c.valid) << c.text;
        EXPECT_EQ(HexToUnsigned(c.text, u), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(s, c.asSigned) << c.text;
            EXPECT_EQ(u, c.asUnsigned) << c.text;
        }
    }
}

TEST(ReplyClassification, RefusalIsCheckedBeforeSuccess) {
    const struct {
        const char* reply;
        int result;
    } cases[] = {
        {"\x02"
         "01DRR,OK,0001\r\n",
         1},
        {"\x02"
         "01DRR,ER,0001\r\n",
         2},
        {"OK then ER\r\n", 2},
        {"ER then OK\r\n", 2},
        {"01DRR,NG\r\n", 3},
        {"\n", 3},
        {"Ok ok oK\r\n", 3},
    };
    // Results are 1 for OK, 2 for ER and 3 for neither; ER anywhere wins over OK in either order,
    // and the match is case-sensitive.
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyReply(c.reply), c.result) << c.reply;
}

TEST(ReplyField, FieldsStartThreeAfterTheFirstOkEveryFive) {
    const std::string reply =
        "\x02"
        "01DRR,OK,0064,FF38,ABCD\r\n";
    // OK sits at index 7, so field n begins at 7 + 3 + 5n: field 0 at 10 is "0064", field 3 at 25
    // holds only the final "\n", and field 4 at 30 is past the end.
    EXPECT_EQ(ReplyField(reply, 0), "0064");
    EXPECT_EQ(ReplyField(reply, 1), "FF38");
    EXPECT_EQ(ReplyField(reply, 2), "ABCD");
    EXPECT_EQ(ReplyField(reply, 3), "\n");  // the line end, which no conversion accepts
    EXPECT_EQ(ReplyField(reply, 4), "");    // past the end
    int v = 0;
    EXPECT_FALSE(HexToSigned(ReplyField(reply, 3), v));
    // A short last field does not read past the reply.
    EXPECT_EQ(ReplyField("OK,12", 0), "12");
    EXPECT_EQ(ReplyField("no status", 0), "");
    // Only the first "OK" counts.
    EXPECT_EQ(ReplyField("xOK,1111,OK,2222", 1), "OK,2");
}
