// The serial transport to the controllers: opening the port, the half-duplex direction
// switching around each request, reply collection with its time-outs, classification and
// retries, and the serial library's error messages.
#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "base/messages.h"
#include "link/comm_settings.h"
#include "link/frames.h"
#include "sio/serial.h"

class ControllerLink {
  public:
    // The link uses `settings` as they are at each call, so a changed record takes effect on
    // the next OpenCommPort.
    ControllerLink(sio::SerialLibrary& library, const CommSettings& settings, MessageSink& sink);

    // 1 when open (or already open), 0 on failure after its "Sio Error" message.
    int OpenCommPort();
    void CloseCommPort();
    bool PortOpen() const { return portOpen_.load(); }

    // Sends `length` bytes of TxFrame with DTR and RTS raised, waits TxDelay ms after the
    // last byte left the port, then drops both lines. 1 = sent, 0 = failed.
    int SendFrame(int length);
    // Collects a reply into RxFrame:
    //  -1 no first byte within (RxWait + 1) ticks of 20 ms,
    //   0 a reply began but went silent for more than 20 ticks (or overflowed RxFrame),
    //   1 complete reply with "OK" and no "ER", 2 with "ER", 3 with neither.
    int ReceiveFrame();
    // SendFrame then ReceiveFrame until ReceiveFrame gives 1 or `attempts` are used up.
    bool ExchangeFrame(int length, int attempts);
    // A negative library code shows its "Sio Error" message; the code is returned as is.
    int ReportSioError(int code);
    // The same for a failure during an exchange, shown once while the line keeps failing
    // with the same text (see the definition).
    int ReportLineError(int code);

    const CommSettings& Settings() const { return settings_; }

    // Wall-clock time of the last complete "OK" reply, in ms since the epoch (0: none yet),
    // for the status bar. Callable from any thread.
    long long LastGoodReplyMs() const { return lastGoodReplyMs_.load(); }
    // A first-byte wait (20 ms ticks) used instead of the settings' RxWait while >= 0, for a
    // scan of the line that must pass silent addresses quickly; -1 restores the settings'.
    void SetReplyWaitTicks(int ticks) { replyWaitTicks_ = ticks; }
    // While the flag is set, SendFrame sends nothing and fails, so that a long run of
    // requests (a compare) ends within one exchange of a Cancel. nullptr: no flag.
    void SetCancelFlag(const std::atomic<bool>* cancel) { cancel_ = cancel; }
    // True when the port refused the last request's bytes (after its "Sio Error" message), so
    // that a long run of requests can stop instead of repeating the message for each.
    bool LastSendFailed() const { return sendFailed_.load(); }
    std::string Reply() const { return std::string(RxFrame); }

    char TxFrame[kFrameSize] = {};
    char RxFrame[kFrameSize] = {};

    // How long SendFrame waits for DTR/RTS to report the requested state.
    static constexpr std::chrono::milliseconds kLineWait{500};
    static constexpr std::chrono::milliseconds kTick{20};
    static constexpr int kInterByteTicks = 20;
    static constexpr int kQueueSize = 512;

  private:
    std::string SioErrorTextOf(int code);
    bool WaitLine(bool dtr, bool raised);
    // After an overflow: drops bytes until LF, a 20-tick silence, or kMaxDiscard.
    void DiscardUntilQuiet();
    static constexpr std::chrono::milliseconds kMaxDiscard{2000};

    sio::SerialLibrary& lib_;
    const CommSettings& settings_;
    MessageSink& sink_;
    std::atomic<bool> portOpen_{false};
    // The text of the last failure shown by ReportLineError; cleared by a good reply.
    std::string lastLineError_;
    std::atomic<long long> lastGoodReplyMs_{0};
    std::atomic<int> replyWaitTicks_{-1};
    std::atomic<bool> sendFailed_{false};
    std::atomic<const std::atomic<bool>*> cancel_{nullptr};
};

// The text a "Sio Error" message shows for a library code.
std::string SioErrorText(int code, int lastSystemError);
