// Upload and download against a scripted in-memory line: malformed replies and the pause
// after the input type.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "catalogue/models.h"
#include "catalogue/rules.h"
#include "link/frames.h"
#include "link/transport.h"
#include "sio/memory_serial.h"
#include "transfer/download.h"
#include "transfer/upload.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A RE9 (heating type, no options) at address 1 that answers every read with `fieldText`
// for each register, except `badField` in the request that names register `badRegister`.
class ScriptedController {
  public:
    // Builds the controller's answer under the lock and records the time of each request. The
    // reply echoes the first five body characters (address and command) followed by ",OK", and
    // arrives as one chunk after 1 ms.
    std::vector<sio::MemorySerialLibrary::Chunk> Reply(const std::string& request) {
        std::lock_guard lock(mutex_);
        times.push_back(Clock::now());
        const std::string body = request.substr(1);  // without STX
        const std::string head = body.substr(0, 5);
        std::string reply = "\x02" + head + ",OK";
        if (head == "01WHO") {
            reply += ",DR9 0 0031 RE9    \r\n";
        } else if (head == "01DRR") {
            // The two digits after "01DRR," give the register count; for example,
            // "01DRR,05,0102,..." yields five fields in the reply.
            const int count = std::stoi(body.substr(6, 2));
            // The default "----" matches no register, so every field is "0001". In the request
            // that names badRegister, the fourth field (k == 3) carries badField instead.
            const bool bad = body.find("," + badRegister) != std::string::npos;
            for (int k = 0; k < count; ++k)
                reply += "," + std::string(bad && k == 3 ? badField : "0001");
            reply += "\r\n";
        } else {
            reply += "\r\n";
        }
        return {{1ms, reply}};
    }

    std::string badRegister = "----";
    std::string badField = "00g1";
    std::vector<Clock::time_point> times;

  private:
    std::mutex mutex_;
};

class TransferMemoryTest : public testing::Test {
  protected:
    void SetUp() override {
        // Every frame the link writes is answered by the scripted controller through the in-memory
        // library. The short RxWait keeps failing reads quick.
        serial.SetResponder([this](const std::string& r) { return controller.Reply(r); });
        settings.TxDelay = 0;
        settings.RxWait = 5;
        ASSERT_EQ(link.OpenCommPort(), 1);
    }

    ScriptedController controller;
    sio::MemorySerialLibrary serial;
    CommSettings settings;
    RecordingMessageSink linkMessages;
    ControllerLink link{serial, settings, linkMessages};
};

TEST_F(TransferMemoryTest, AFieldThatIsNotUppercaseHexFailsTheUploadSilentlyAndRestoresTheSet) {
    // Lowercase hex, an embedded space, a sign and a prefix: each must fail the whole upload.
    const char* badFields[] = {"00g1", "12 4", "-001", "0x1F"};
    for (const char* bad : badFields) {
        SCOPED_TRACE(bad);
        controller.badRegister = "0104";  // the LEVEL 2-2 request
        controller.badField = bad;
        ParamSet set;
        ChooseSeries(set, kSeriesGM);
        ASSERT_TRUE(ChooseModel(set, kModel4));
        const ParamSet before = set;
        RecordingProgressSink progress;
        RecordingMessageSink messages;
        // The upload returns 0 without any message, and every field of the set must equal its
        // state from before the upload.
        EXPECT_EQ(UploadParameters(link, set, 1, progress, messages), 0);
        EXPECT_TRUE(messages.records.empty());
        EXPECT_EQ(set.ModelWord, before.ModelWord);
        EXPECT_EQ(set.ModelName, before.ModelName);
        EXPECT_EQ(set.InputType, before.InputType);
        EXPECT_EQ(set.store, before.store);
    }
}

TEST_F(TransferMemoryTest, ReadRequestsNameEveryIndexOfTheirRangeInOrder) {
    ParamSet set;
    RecordingProgressSink progress;
    RecordingMessageSink messages;
    ASSERT_EQ(UploadParameters(link, set, 1, progress, messages), 1);
    std::vector<std::string> reads;
    // Characters 1 to 8 after the STX hold the address, the DRR command and the two-digit count,
    // for example "01DRR,25".
    for (const std::string& w : serial.Written()) {
        if (w.substr(1, 5) == "01DRR")
            reads.push_back(w.substr(1, 8));
    }
    // A fresh set's upload sends six read requests, with the counts in this order.
    EXPECT_EQ(reads, (std::vector<std::string>{"01DRR,25", "01DRR,16", "01DRR,28", "01DRR,05",
                                               "01DRR,04", "01DRR,26"}));
    // The LEVEL 1-1 requests: ZONE .. DI.S, then SV.NO .. SV3.
    bool sawZone = false;
    for (const std::string& w : serial.Written()) {
        sawZone = sawZone || w == "\x02"
                                  "01DRR,05,0102,0103,0108,0109,0106\r\n";
    }
    EXPECT_TRUE(sawZone);
}

TEST_F(TransferMemoryTest, LevelThreePausesAfterTheInputTypeBeforeTheRange) {
    ParamSet set;
    ChooseSeries(set, kSeriesDR);
    ASSERT_TRUE(ChooseModel(set, kModel9));
    RecordingProgressSink progress;
    RecordingMessageSink messages;
    constexpr auto kPause = 300ms;
    ASSERT_EQ(DownloadParameters(link, set, 1, kGroupLevel3, progress, messages, kPause), 1);
    // WHO, INP, then the range batch.
    ASSERT_GE(controller.times.size(), 3u);
    // The third recorded request comes after the input-type write (the second), and the gap
    // between them must cover the full pause. The upper bound only catches a wait that never ends.
    const auto gap = controller.times[2] - controller.times[1];
    EXPECT_GE(gap, kPause);
    EXPECT_LT(gap, kPause + 5s);
    const auto written = serial.Written();
    // The second frame written is the input-type write: register 0610 set to 0001.
    EXPECT_EQ(written[1],
              "\x02"
              "01DWR,01,0610,0001\r\n");
}

}  // namespace
