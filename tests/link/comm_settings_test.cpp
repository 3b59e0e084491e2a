/*
 * Checks loading and saving of VE485.dat, seven 32-bit little-endian settings fields. A missing
 * file loads defaults and is created. A short file loads as far as it goes and is not rewritten. A
 * failed save reports an error and leaves the earlier file in place.
 */
#include "link/comm_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/files.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class SettingsFileTest : public ::testing::Test {
  protected:
    std::string File() const { return (dir / "VE485.dat").string(); }

    ScratchDir scratch;
    fs::path dir = scratch.Path();
};

// Splits the bytes into whole four-byte fields and drops any remainder.
std::vector<std::int32_t> Fields(const Bytes& b) {
    std::vector<std::int32_t> out;
    for (std::size_t i = 0; i + 4 <= b.size(); i += 4)
        out.push_back(GetI32LE(b.data() + i));
    return out;
}

}  // namespace

TEST_F(SettingsFileTest, MissingFileGetsDefaultsAndIsCreated) {
    CommSettings s;
    // A non-default value is set first, so the check shows that the load overwrote the whole
    // record.
    s.Port = 9;
    LoadCommSettings(s, dir.string());
    EXPECT_EQ(s, CommSettings{});
    const auto bytes = ReadFileBytes(File());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 28u);
    EXPECT_EQ(Fields(*bytes), (std::vector<std::int32_t>{0, 5, 0, 0, 8, 20, 40}));
}

TEST_F(SettingsFileTest, SavedSettingsLoadBackFieldByField) {
    CommSettings s{2, 4, 2, 2, 7, 30, 50};
    RecordingMessageSink sink;
    ASSERT_TRUE(SaveCommSettings(s, dir.string(), sink));
    EXPECT_EQ(Fields(*ReadFileBytes(File())), (std::vector<std::int32_t>{2, 4, 2, 2, 7, 30, 50}));
    CommSettings loaded;
    LoadCommSettings(loaded, dir.string());
    EXPECT_EQ(loaded, s);
    EXPECT_TRUE(sink.records.empty());
}

TEST_F(SettingsFileTest, ShortFileIsTakenAsItIsWithTheRestZero) {
    // Ten bytes hold two whole fields, 3 and 4, and two bytes of a third; the test expects that
    // third field and every later one to be zero.
    std::ofstream(File(), std::ios::binary).write("\x03\x00\x00\x00\x04\x00\x00\x00\x01\x00", 10);
    CommSettings s;
    LoadCommSettings(s, dir.string());
    EXPECT_EQ(s, (CommSettings{3, 4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(FileSize(File()).value(), 10u);  // a load never rewrites an existing file
}

TEST_F(SettingsFileTest, FailedSaveShowsItsMessageAndKeepsTheOldFile) {
    RecordingMessageSink sink;
    ASSERT_TRUE(SaveCommSettings(CommSettings{}, dir.string(), sink));
    EXPECT_FALSE(
        SaveCommSettings(CommSettings{1, 2, 1, 2, 7, 1, 1}, (dir / "missing").string(), sink));
    ASSERT_EQ(sink.records.size(), 1u);
    EXPECT_EQ(sink.records[0].title, "File Save Error !");
    EXPECT_EQ(sink.records[0].text, "Could Not Save Configuration File !");
    EXPECT_EQ(sink.records[0].icon, MsgIcon::Error);
    CommSettings s;
    LoadCommSettings(s, dir.string());
    EXPECT_EQ(s, CommSettings{});
}
