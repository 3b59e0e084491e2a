#include "link/transport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>

#include "sio/memory_serial.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Chunk = sio::MemorySerialLibrary::Chunk;

namespace {

class TransportTest : public ::testing::Test {
  protected:
    TransportTest() : link(lib, settings, sink) { settings.TxDelay = 0; }

    void OpenOk() { ASSERT_EQ(link.OpenCommPort(), 1); }

    // Sends a WHO frame and receives, returning the result and the elapsed time.
    std::pair<int, std::chrono::milliseconds> SendAndReceive() {
        const int n = BuildWho(link.TxFrame, 1);
        EXPECT_EQ(link.SendFrame(n), 1);
        const auto t0 = Clock::now();
        const int r = link.ReceiveFrame();
        return {r, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0)};
    }

    sio::MemorySerialLibrary lib;
    CommSettings settings;
    RecordingMessageSink sink;
    ControllerLink link;
};

}  // namespace

TEST_F(TransportTest, OpenRaisesTheLinesAndASecondOpenDoesNotTouchThePort) {
    OpenOk();
    EXPECT_TRUE(link.PortOpen());
    EXPECT_TRUE(lib.Dtr());
    EXPECT_TRUE(lib.Rts());
    EXPECT_EQ(lib.OpenCalls(), 1);
    EXPECT_EQ(link.OpenCommPort(), 1);
    EXPECT_EQ(lib.OpenCalls(), 1);
    EXPECT_TRUE(sink.records.empty());
}

TEST_F(TransportTest, OpenFailuresShowTheirMessageAndLeaveThePortClosed) {
    lib.openResult = sio::kCannotOpen;
    EXPECT_EQ(link.OpenCommPort(), 0);
    EXPECT_FALSE(link.PortOpen());
    ASSERT_EQ(sink.records.size(), 1u);
    EXPECT_EQ(sink.records[0].title, "Sio Error");
    EXPECT_EQ(sink.records[0].text, "Cannot open COM port");

    // A failure after the library opened the port closes it again, so a retry can open it.
    lib.openResult = 0;
    lib.baudResult = sio::kBadBaud;
    EXPECT_EQ(link.OpenCommPort(), 0);
    EXPECT_FALSE(lib.IsOpen(0));
    EXPECT_EQ(sink.records.back().text, "Unsupported baud rate");
    lib.baudResult = 0;
    EXPECT_EQ(link.OpenCommPort(), 1);
}

TEST_F(TransportTest, FramingFailureFailsOpenEvenWithoutAMessage) {
    lib.framingResult = 5;  // any non-zero result is a failure
    EXPECT_EQ(link.OpenCommPort(), 0);
    EXPECT_TRUE(sink.records.empty());
    EXPECT_FALSE(lib.IsOpen(0));
}

TEST(SioErrorTexts, EveryCodeHasItsText) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {-1, "Invalid COM port"},
        {-2, "COM port already open"},
        {-3, "Cannot open COM port"},
        {-4, "Cannot allocate memory"},
        {-5, "Error in default parameters"},
        {-10, "COM port hardware not present"},
        {-11, "Unsupported byte size"},
        {-12, "Unsupported baud rate"},
        {-100, "No Data"},
        {-101, "Parameter out of range"},
        {-102, "Aborted"},
        {-6, "Unknown WIN32 Sio Error Occurred"},
        {-999, "Unknown WIN32 Sio Error Occurred"},
    };
    sio::MemorySerialLibrary lib;
    CommSettings settings;
    RecordingMessageSink sink;
    ControllerLink link(lib, settings, sink);
    for (const auto& c : cases) {
        sink.records.clear();
        EXPECT_EQ(link.ReportSioError(c.code), c.code);
        ASSERT_EQ(sink.records.size(), 1u) << c.code;
        EXPECT_EQ(sink.records[0].icon, MsgIcon::Error);
        EXPECT_EQ(sink.records[0].title, "Sio Error");
        EXPECT_EQ(sink.records[0].text, c.text) << c.code;
    }
    // Results of 0 or more pass silently.
    sink.records.clear();
    EXPECT_EQ(link.ReportSioError(0), 0);
    EXPECT_EQ(link.ReportSioError(17), 17);
    EXPECT_TRUE(sink.records.empty());

    // -103 shows the operating system's own text for the library's last error: an errno text
    // on POSIX, the system's message for a Win32 error code on Windows (2 is "file not found"
    // in both, worded differently).
    lib.lastSystemError = 2;
    link.ReportSioError(-103);
#ifdef _WIN32
    EXPECT_EQ(sink.records.back().text, std::system_category().message(2));
    EXPECT_NE(sink.records.back().text, "Unknown WIN32 Sio Error Occurred");
#else
    EXPECT_EQ(sink.records.back().text, std::strerror(ENOENT));
#endif
    lib.lastSystemError = 0;
    link.ReportSioError(-103);
    EXPECT_EQ(sink.records.back().text, "Unknown WIN32 Sio Error Occurred");
}

TEST_F(TransportTest, SilentControllerTimesOutAfterRxWaitPlusOneTicks) {
    OpenOk();
    settings.RxWait = 40;
    auto [result, elapsed] = SendAndReceive();
    EXPECT_EQ(result, -1);
    EXPECT_GE(elapsed, 815ms);
    EXPECT_LT(elapsed, 1200ms);
    EXPECT_STREQ(link.RxFrame, "");

    settings.RxWait = 0;  // an empty Rx Wait box: the reply must begin within one tick
    std::tie(result, elapsed) = SendAndReceive();
    EXPECT_EQ(result, -1);
    EXPECT_GE(elapsed, 18ms);
    EXPECT_LT(elapsed, 300ms);
}

TEST_F(TransportTest, ReplyStoppingHalfWayIsIncompleteAndKeepsItsPart) {
    OpenOk();
    lib.SetResponder([](const std::string&) {
        // The rest comes far too late (after 800 ms), so a busy machine cannot blur the outcome.
        return std::vector<Chunk>{{10ms, "01DRR,OK,00"}, {800ms, "64\r\n"}};
    });
    auto [result, elapsed] = SendAndReceive();
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(link.RxFrame, "01DRR,OK,00");
    // About 21 ticks after the last byte.
    EXPECT_GE(elapsed, 420ms);
    EXPECT_LT(elapsed, 800ms);
}

TEST_F(TransportTest, HighBitBytesAreDroppedAndDoNotKeepAReplyAlive) {
    OpenOk();
    // Good reply with noise inside: the noise is dropped.
    lib.SetResponder([](const std::string&) {
        return std::vector<Chunk>{{5ms, "01WHO,\x80\xFFOK\x01,"}, {5ms, "12\xC3\n"}};
    });
    auto [result, elapsed] = SendAndReceive();
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(link.RxFrame, "01WHO,OK\x01,12\n");

    // A reply that goes on with only high-bit bytes ends 21 ticks after its last good byte.
    lib.SetResponder([](const std::string&) {
        std::vector<Chunk> chunks{{5ms, "01WHO,OK"}};
        for (int i = 0; i < 20; ++i)
            chunks.push_back({50ms, "\x90"});
        return chunks;
    });
    std::tie(result, elapsed) = SendAndReceive();
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(link.RxFrame, "01WHO,OK");
    EXPECT_LT(elapsed, 700ms);  // not the 1 s the noise lasts
}

TEST_F(TransportTest, ReceiveQueueIsEmptyAfterAGoodReply) {
    OpenOk();
    lib.SetResponder([](const std::string&) {
        return std::vector<Chunk>{{5ms, "01WHO,OK,AB\r\nstray bytes"}};
    });
    auto [result, elapsed] = SendAndReceive();
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(link.RxFrame, "01WHO,OK,AB\r\n");
    EXPECT_EQ(lib.Waiting(0), 0);
}

TEST_F(TransportTest, CompleteRepliesAreClassified) {
    OpenOk();
    const struct {
        const char* reply;
        int result;
    } cases[] = {
        {"01DRR,OK\r\n", 1}, {"01DRR,ER\r\n", 2}, {"01DRR,ER,OK\r\n", 2}, {"01DRR\r\n", 3}};
    for (const auto& c : cases) {
        const std::string text = c.reply;
        lib.SetResponder([text](const std::string&) { return std::vector<Chunk>{{2ms, text}}; });
        EXPECT_EQ(SendAndReceive().first, c.result) << c.reply;
        EXPECT_EQ(std::string(link.RxFrame), text);
    }
}

TEST_F(TransportTest, FloodWithoutLineFeedIsBoundedAndIncomplete) {
    OpenOk();
    lib.SetResponder([](const std::string&) {
        return std::vector<Chunk>{{2ms, std::string(3000, 'A')}, {5ms, std::string(2000, 'B')}};
    });
    link.RxFrame[kFrameSize - 1] = '#';  // never written by a bounded collection
    auto [result, elapsed] = SendAndReceive();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::strlen(link.RxFrame), static_cast<std::size_t>(kFrameSize - 2));
    EXPECT_EQ(std::string(link.RxFrame, 5), "AAAAA");
    // The rest of the flood is gone, so the next exchange starts clean.
    EXPECT_EQ(lib.Waiting(0), 0);
    EXPECT_LT(elapsed, 2500ms);
}

TEST_F(TransportTest, ExchangeRepeatsUntilSuccessOrAttemptsAreUsedUp) {
    OpenOk();
    settings.RxWait = 2;
    int calls = 0;
    lib.SetResponder([&](const std::string&) {
        ++calls;
        if (calls == 1)
            return std::vector<Chunk>{{2ms, "01WHO,ER\r\n"}};
        return std::vector<Chunk>{{2ms, "01WHO,OK,X\r\n"}};
    });
    const int n = BuildWho(link.TxFrame, 1);
    EXPECT_TRUE(link.ExchangeFrame(n, 2));
    EXPECT_EQ(calls, 2);
    EXPECT_STREQ(link.RxFrame, "01WHO,OK,X\r\n");

    // Silence: exactly `attempts` requests go out.
    lib.SetResponder({});
    const auto before = lib.Written().size();
    EXPECT_FALSE(link.ExchangeFrame(n, 3));
    EXPECT_EQ(lib.Written().size() - before, 3u);
    EXPECT_STREQ(link.RxFrame, "");
    EXPECT_TRUE(sink.records.empty());  // no reply is not shown by the link
}

TEST_F(TransportTest, SendWritesTheFrameWithTheLinesRaisedAndDropsThemAfter) {
    OpenOk();
    settings.TxDelay = 30;
    bool linesUpDuringWrite = false;
    lib.SetResponder([&](const std::string&) {
        linesUpDuringWrite = lib.Dtr() && lib.Rts();
        return std::vector<Chunk>{};
    });
    const int n = BuildWho(link.TxFrame, 5);
    const auto t0 = Clock::now();
    EXPECT_EQ(link.SendFrame(n), 1);
    EXPECT_GE(Clock::now() - t0, 30ms);  // the Tx delay after the last byte
    EXPECT_TRUE(linesUpDuringWrite);
    EXPECT_FALSE(lib.Dtr());
    EXPECT_FALSE(lib.Rts());
    ASSERT_EQ(lib.Written().size(), 1u);
    EXPECT_EQ(lib.Written()[0],
              "\x02"
              "05WHO\r\n");
}

TEST_F(TransportTest, SendFailsOnAClosedPortAndOnStuckLinesWithinBounds) {
    const int n = BuildWho(link.TxFrame, 1);
    EXPECT_EQ(link.SendFrame(n), 0);  // never opened
    EXPECT_TRUE(lib.Written().empty());
    EXPECT_FALSE(link.ExchangeFrame(n, 2));

    OpenOk();
    lib.linesStuck = true;
    lib.Dtr(0, 'C');  // has no effect: the line stays raised, so dropping it never completes
    const auto t0 = Clock::now();
    EXPECT_EQ(link.SendFrame(n), 0);
    EXPECT_LT(Clock::now() - t0, 2s);
}
