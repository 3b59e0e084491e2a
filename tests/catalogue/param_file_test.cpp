/*
 * Checks the parameter file. ParamFileImage lays a set out as a 12-byte header of model word,
 * option word and option code, followed by each store entry as six little-endian 32-bit fields.
 * SaveParamFile writes that image, and LoadParamFile reads it back, rebuilds the derived state and
 * reports failures through a message sink. Tests work in a scratch folder and write raw bytes to
 * probe short, long, widened and damaged files.
 */
#include "catalogue/param_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/files.h"
#include "base/messages.h"
#include "catalogue/models.h"
#include "catalogue/rules.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class ParamFileTest : public ::testing::Test {
  protected:
    // Every file a test uses lands in the scratch folder. scratch is declared before dir, so it
    // exists when dir is initialised.
    std::string Path(const char* name) const { return (dir / name).string(); }

    static ParamSet FreshRE9() {
        ParamSet s;
        ChooseSeries(s, 0x100);
        ChooseModel(s, 0x01);
        return s;
    }
    // Writes the bytes exactly as given, with nothing added, so a test can hand the loader any
    // length or content.
    static void WriteBytes(const std::string& path, const Bytes& bytes) {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }

    ScratchDir scratch;
    fs::path dir = scratch.Path();
};

}  // namespace

TEST_F(ParamFileTest, ImageIsLittleEndianFieldByField) {
    ParamSet s = FreshRE9();
    s.OptionWord = 0x8031;
    s.OptionCode = 0x8000;
    // The six fields are given in declaration order: value -2 shows two's complement, and low
    // 0x01020304 shows the byte order.
    s.store[0] = {-2, 0x01020304, 3, 1, 1, 1};
    const Bytes img = ParamFileImage(s);
    ASSERT_EQ(img.size(), 2508u);
    EXPECT_EQ((Bytes{img.begin(), img.begin() + 12}),
              (Bytes{0x01, 0x01, 0, 0, 0x31, 0x80, 0, 0, 0x00, 0x80, 0, 0}));
    EXPECT_EQ((Bytes{img.begin() + 12, img.begin() + 36}),
              (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 3, 0, 0, 0,
                     1,    0,    0,    0,    1, 0, 0, 0, 1, 0, 0, 0}));
}

TEST_F(ParamFileTest, FreshRE9SetRoundTripsBitForBit) {
    const ParamSet saved = FreshRE9();
    ASSERT_TRUE(SaveParamFile(saved, Path("re9.par")));
    EXPECT_EQ(FileSize(Path("re9.par")), 2508u);
    ParamSet loaded;
    ASSERT_TRUE(LoadParamFile(loaded, Path("re9.par")));
    EXPECT_EQ(loaded.ModelWord, 0x101);
    EXPECT_EQ(loaded.OptionWord, saved.OptionWord);
    EXPECT_EQ(loaded.OptionCode, saved.OptionCode);
    EXPECT_EQ(loaded.ModelIndex, 1);
    for (int i = 0; i < kParamCount; ++i)
        EXPECT_EQ(loaded.store[i], saved.store[i]) << i;
    // The derived state is what the rebuild gave.
    EXPECT_EQ(loaded.InputType, 1);
    EXPECT_EQ(loaded.ActiveRange.high, saved.ActiveRange.high);
    EXPECT_EQ(loaded.ActiveRange.low, saved.ActiveRange.low);
    EXPECT_EQ(loaded.ActiveRange.decimals, saved.ActiveRange.decimals);
    EXPECT_EQ(loaded.ModelName, "RE9");
    // Saving what was loaded gives the same image again.
    EXPECT_EQ(ParamFileImage(loaded), ParamFileImage(saved));
}

TEST_F(ParamFileTest, LengthsExactShortAndLong) {
    const Bytes img = ParamFileImage(FreshRE9());
    WriteBytes(Path("exact.par"), img);
    ParamSet s;
    EXPECT_TRUE(LoadParamFile(s, Path("exact.par")));

    // 2507 bytes: refused with the message, the set unchanged.
    WriteBytes(Path("short.par"), Bytes(img.begin(), img.end() - 1));
    ParamSet other;
    ChooseSeries(other, 0x200);
    ChooseModel(other, 0x04);
    other.store[kSV1].value = 555;
    const Bytes before = ParamFileImage(other);
    // A full copy, for comparing the derived fields that the image does not hold.
    const ParamSet copy = other;
    RecordingMessageSink messages;
    EXPECT_FALSE(LoadParamFile(other, Path("short.par"), messages));
    EXPECT_EQ(ParamFileImage(other), before);
    EXPECT_EQ(other.ModelIndex, copy.ModelIndex);
    EXPECT_EQ(other.ModelName, copy.ModelName);
    EXPECT_EQ(other.InputType, copy.InputType);
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].icon, MsgIcon::Error);
    EXPECT_EQ(messages.records[0].title, "File Open Error !");
    EXPECT_EQ(messages.records[0].text, "Could Not Open File !");
    // A missing file is refused the same way and also leaves the set as it was.
    EXPECT_FALSE(LoadParamFile(other, Path("missing.par")));
    EXPECT_EQ(ParamFileImage(other), before);

    // A longer file loads its first 2508 bytes.
    Bytes longer = img;
    longer.insert(longer.end(), 100, 0xEE);
    WriteBytes(Path("long.par"), longer);
    ParamSet l;
    EXPECT_TRUE(LoadParamFile(l, Path("long.par")));
    EXPECT_EQ(ParamFileImage(l), img);
}

TEST_F(ParamFileTest, GMModel3FileSwitchesTheSeries) {
    ParamSet gm;
    ChooseSeries(gm, 0x200);
    ChooseModel(gm, 0x04);
    // Control code 1 with entry position 3, and option bits 0x60.
    ChangeOptions(gm, 0x0100 + 3, 0x60);
    ASSERT_TRUE(SaveParamFile(gm, Path("gm3.par")));
    ParamSet s = FreshRE9();
    ASSERT_TRUE(LoadParamFile(s, Path("gm3.par")));
    EXPECT_EQ(s.ModelWord, 0x204);
    EXPECT_EQ(s.OptionCode, 0x0103);
    EXPECT_EQ(s.OptionWord, 0x60);
    EXPECT_EQ(s.ModelIndex, 8);
    // After a load the name comes from the model index, so GM3 reads "GM23", where ChooseModel
    // gives "GM3".
    EXPECT_EQ(s.ModelName, "GM23");
    EXPECT_EQ(s.store[kUPRT].present, 1);
    // The rebuild follows the GM3 catalogue: UPRT exists and TMU does not.
    EXPECT_EQ(s.store[kTMU].present, 0);
}

TEST_F(ParamFileTest, UnknownModelWordKeepsTheModelIndex) {
    ParamSet odd = FreshRE9();
    odd.ModelWord = 0x1F3;
    ASSERT_TRUE(SaveParamFile(odd, Path("odd.par")));
    ParamSet s;
    ChooseSeries(s, 0x200);
    ChooseModel(s, 0x02);  // GM7, index 6
    ASSERT_TRUE(LoadParamFile(s, Path("odd.par")));
    EXPECT_EQ(s.ModelWord, 0x1F3);
    // 0x1F3 names no model, so the load keeps the index the set already had, GM7's 6.
    EXPECT_EQ(s.ModelIndex, 6);
}

TEST_F(ParamFileTest, HeaderWordsAreCutTo16Bits) {
    Bytes img = ParamFileImage(FreshRE9());
    // Only the low 16 bits of each header word are taken: 0xABCD0101 becomes 0x0101 and 0xFFFF8003
    // becomes 0x8003.
    PutU32LE(&img[0], 0xABCD0101u);
    PutU32LE(&img[8], 0xFFFF8003u);
    WriteBytes(Path("wide.par"), img);
    ParamSet s;
    ASSERT_TRUE(LoadParamFile(s, Path("wide.par")));
    EXPECT_EQ(s.ModelWord, 0x0101);
    EXPECT_EQ(s.OptionCode, 0x8003);
}

TEST_F(ParamFileTest, LoadReestablishesTheRangeOfALinearInput) {
    ParamSet lin = FreshRE9();
    lin.InputType = 31;
    ApplyParamRules(lin);
    lin.store[kSLH].value = 2500;
    lin.store[kSLL].value = -100;
    lin.store[kDPP].value = 2;
    ASSERT_TRUE(SaveParamFile(lin, Path("lin.par")));
    ParamSet s;
    ASSERT_TRUE(LoadParamFile(s, Path("lin.par")));
    EXPECT_EQ(s.InputType, 31);
    // For a linear input, the first three range fields come from SL-H, SL-L and DP-P as saved, not
    // from the defaults.
    EXPECT_EQ(s.ActiveRange, (InputRange{2500, -100, 2, 1000, 0, 2}));
}

TEST_F(ParamFileTest, DamagedRangeIsKeptWithinARegisterWord) {
    ParamSet bad = FreshRE9();
    bad.store[kFRH].value = 2147483647;
    bad.store[kFRL].value = -2147483647 - 1;
    bad.store[kDPP].value = 99;
    ASSERT_TRUE(SaveParamFile(bad, Path("bad.par")));
    ParamSet s;
    ASSERT_TRUE(LoadParamFile(s, Path("bad.par")));
    EXPECT_EQ(s.store[kFRH].value, 2147483647);  // the entries are taken as stored
    // The range is held to 16-bit register bounds and three decimals. With the raw extremes, the
    // span 2147483647 minus -2147483648 would not fit in 32 bits.
    EXPECT_EQ(s.ActiveRange.high, 32767);
    EXPECT_EQ(s.ActiveRange.low, -32768);
    EXPECT_EQ(s.ActiveRange.decimals, 3);
    // The follow-ups now work on a span that fits.
    RangeFollowUp(s, 5);
    // 65535 is 32767 minus -32768, the span of the held range.
    EXPECT_EQ(s.store[kBIAS].high, 65535);
}

#ifndef _WIN32
// A full disk is simulated with a file size limit, which only POSIX systems have.
TEST_F(ParamFileTest, FailedSaveLeavesTheOldFileIntact) {
    const ParamSet first = FreshRE9();
    ASSERT_TRUE(SaveParamFile(first, Path("keep.par")));
    const Bytes original = *ReadFileBytes(Path("keep.par"));
    ParamSet second = first;
    second.store[kSV1].value = 1234;
    // Let the write stop half way (a full disk): no file may grow beyond 1000 bytes. This
    // holds for root as well, unlike folder permissions.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that a write past the size limit fails with an error instead of ending
    // the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    RecordingMessageSink messages;
    const bool saved = SaveParamFile(second, Path("keep.par"), messages);
    // The limit and the handler are restored before any check, so a failed expectation cannot
    // leave them set for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].title, "File Open Error !");
    EXPECT_EQ(messages.records[0].text, "Could Not Open File !");
    EXPECT_EQ(*ReadFileBytes(Path("keep.par")), original);
    // No temporary file is left behind.
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string(), "keep.par");
    }
    // A save that can complete replaces the file.
    ASSERT_TRUE(SaveParamFile(second, Path("keep.par")));
    EXPECT_EQ(*ReadFileBytes(Path("keep.par")), ParamFileImage(second));
}
#endif
