// The Win32 serial backend end to end: this Windows program runs under Wine, whose COM1 is
// linked to the pseudo-terminal of a controller simulator running on the host
// (scripts/wine-sim-test.sh starts it). The line it expects:
//   address 1: RE9 with option bits 0x33, address 2: GM7 (control code 1, bits 0x0B),
//   address 3: RE9 that never answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/messages.h"
#include "base/progress.h"
#include "catalogue/factory.h"
#include "catalogue/models.h"
#include "catalogue/param_set.h"
#include "link/frames.h"
#include "link/transport.h"
#include "sio/serial.h"
#include "transfer/download.h"
#include "transfer/upload.h"

using namespace std::chrono_literals;

namespace {

class Win32LineTest : public testing::Test {
  protected:
    void SetUp() override {
        settings.Port = 0;  // COM1
        settings.TxDelay = 0;
        settings.RxWait = 10;
        serial = sio::MakeSystemSerialLibrary();
        link = std::make_unique<ControllerLink>(*serial, settings, linkMessages);
        ASSERT_EQ(link->OpenCommPort(), 1) << Texts(linkMessages);
    }
    void TearDown() override { link.reset(); }

    static std::string Texts(const RecordingMessageSink& sink) {
        std::string out;
        for (const auto& r : sink.records)
            out += r.title + "|" + r.text + "\n";
        return out;
    }

    // Every present entry of `set` against the register values the controller should hold.
    static void ExpectRegisters(const ParamSet& set,
                                const std::vector<std::pair<int, int>>& registers) {
        int compared = 0;
        for (int i = 0; i < kParamCount; ++i) {
            if (!set.store[i].present)
                continue;
            const int reg = RegisterOf(set.ModelWord, i);
            for (const auto& [r, v] : registers) {
                if (r != reg)
                    continue;
                EXPECT_EQ(static_cast<std::int16_t>(set.store[i].value),
                          static_cast<std::int16_t>(v))
                    << "index " << i << " register " << reg;
                ++compared;
            }
        }
        EXPECT_GT(compared, 40);
    }

    CommSettings settings;
    RecordingMessageSink linkMessages;
    std::unique_ptr<sio::SerialLibrary> serial;
    std::unique_ptr<ControllerLink> link;
};

TEST_F(Win32LineTest, IdentificationReadsTheModelsOnTheLine) {
    const struct {
        int address;
        const char* name;
    } cases[] = {{1, "RE9"}, {2, "GM7"}};
    for (const auto& c : cases) {
        ParamSet set;
        RecordingProgressSink progress;
        RecordingMessageSink messages;
        ASSERT_EQ(UploadParameters(*link, set, c.address, progress, messages), 1)
            << Texts(messages);
        EXPECT_EQ(set.ModelName, c.name);
    }
}

// An upload gives the factory registers; a download of changed values followed by a second
// upload gives back exactly what was written, register by register.
TEST_F(Win32LineTest, UploadThenDownloadThenUploadAgreeRegisterByRegister) {
    for (int address : {1, 2}) {
        SCOPED_TRACE(address);
        ParamSet set;
        RecordingProgressSink progress;
        RecordingMessageSink messages;
        ASSERT_EQ(UploadParameters(*link, set, address, progress, messages), 1) << Texts(messages);
        ExpectRegisters(set, FactoryRegisters(set.ModelWord, set.OptionWord, set.OptionCode));

        ParamSet changed = set;
        changed.store[kSV1].value = -5;
        changed.store[kFILT].value = 7;
        changed.store[kSV2].value = 1234;
        const bool gm = SeriesOf(set.ModelWord) == kSeriesGM;
        const int groups = gm ? kAllGroups & ~kGroupLevel12 : kAllGroups;
        messages.records.clear();
        ASSERT_EQ(DownloadParameters(*link, changed, address, groups, progress, messages, 20ms), 1)
            << Texts(messages);

        ParamSet back;
        messages.records.clear();
        ASSERT_EQ(UploadParameters(*link, back, address, progress, messages), 1) << Texts(messages);
        std::vector<std::pair<int, int>> written;
        for (int i = 0; i < kParamCount; ++i) {
            if (changed.store[i].present)
                written.emplace_back(RegisterOf(changed.ModelWord, i), changed.store[i].value);
        }
        ExpectRegisters(back, written);
        EXPECT_EQ(back.store[kSV1].value, -5);
    }
}

TEST_F(Win32LineTest, SilentControllerFailsWithNoResponse) {
    ParamSet set;
    RecordingProgressSink progress;
    RecordingMessageSink messages;
    EXPECT_EQ(UploadParameters(*link, set, 3, progress, messages), 0);
    ASSERT_FALSE(messages.records.empty());
    EXPECT_EQ(messages.records.back().text,
              "UpLoad Failure ! - No Response\nPlease Check Your Communication Line !");
}

}  // namespace
