#include "link/transport.h"

#include <cstring>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int MsUntil(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    // Round up, also a fraction of a millisecond: a zero time-out while time is left would
    // make the caller spin through that fraction.
    if (left <= Clock::duration::zero())
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

}  // namespace

std::string SioErrorText(int code, int lastSystemError) {
    switch (code) {
        case sio::kInvalidPort:
            return "Invalid COM port";
        case sio::kAlreadyOpen:
            return "COM port already open";
        case sio::kCannotOpen:
            return "Cannot open COM port";
        case sio::kNoMemory:
            return "Cannot allocate memory";
        case sio::kBadDefaults:
            return "Error in default parameters";
        case sio::kNoHardware:
            return "COM port hardware not present";
        case sio::kBadByteSize:
            return "Unsupported byte size";
        case sio::kBadBaud:
            return "Unsupported baud rate";
        case sio::kNoData:
            return "No Data";
        case sio::kRangeError:
            return "Parameter out of range";
        case sio::kAborted:
            return "Aborted";
        case sio::kSystemError:
            if (lastSystemError != 0) {
                std::string text = std::system_category().message(lastSystemError);
                if (!text.empty())
                    return text;
            }
            return "Unknown WIN32 Sio Error Occurred";
        default:
            return "Unknown WIN32 Sio Error Occurred";
    }
}

ControllerLink::ControllerLink(sio::SerialLibrary& library, const CommSettings& settings,
                               MessageSink& sink)
    : lib_(library), settings_(settings), sink_(sink) {}

int ControllerLink::ReportSioError(int code) {
    if (code >= 0)
        return code;
    sink_.Show(MsgIcon::Error, "Sio Error", SioErrorTextOf(code));
    return code;
}

std::string ControllerLink::SioErrorTextOf(int code) {
    // A backend that knows more than the system code (the network one names its server)
    // gives its own text for a system failure.
    std::string detail = code == sio::kSystemError ? lib_.LastErrorText() : std::string();
    return detail.empty() ? SioErrorText(code, lib_.LastSystemError()) : detail;
}

int ControllerLink::ReportLineError(int code) {
    if (code >= 0)
        return code;
    // A line that fails keeps failing the same way on every request of a long activity (a
    // multidrop cycle makes sixty): the user is told once, and again only after the line
    // has answered in between or the failure changes.
    std::string text = SioErrorTextOf(code);
    if (text == lastLineError_)
        return code;
    lastLineError_ = text;
    sink_.Show(MsgIcon::Error, "Sio Error", text);
    return code;
}

int ControllerLink::OpenCommPort() {
    if (portOpen_)
        return 1;
    const int port = settings_.Port;
    if (ReportSioError(lib_.Open(port, kQueueSize, kQueueSize)) < 0)
        return 0;
    // A failure after the port was opened closes it again, so that the next attempt (for
    // instance from the communication dialog) does not find it "already open".
    auto fail = [&] {
        lib_.Close(port);
        return 0;
    };
    if (ReportSioError(lib_.SetBaud(port, settings_.BaudCode)) < 0)
        return fail();
    const int framing =
        lib_.SetFraming(port, settings_.Parity, settings_.StopBits, settings_.DataBits);
    if (ReportSioError(framing) != 0)
        return fail();
    if (ReportSioError(lib_.ClearRx(port)) < 0)
        return fail();
    if (ReportSioError(lib_.Dtr(port, 'S')) < 0)
        return fail();
    if (ReportSioError(lib_.Rts(port, 'S')) < 0)
        return fail();
    portOpen_ = true;
    lastLineError_.clear();
    return 1;
}

void ControllerLink::CloseCommPort() {
    lib_.Close(settings_.Port);
    portOpen_ = false;
}

bool ControllerLink::WaitLine(bool dtr, bool raised) {
    const int port = settings_.Port;
    const auto deadline = Clock::now() + kLineWait;
    for (int polls = 0;; ++polls) {
        const int state = dtr ? lib_.Dtr(port, 'R') : lib_.Rts(port, 'R');
        if (raised ? state > 0 : state == 0)
            return true;
        if (Clock::now() >= deadline)
            return false;
        // A real driver reports the new state at once; only a stuck one gets here twice.
        if (polls > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int ControllerLink::SendFrame(int length) {
    if (!portOpen_)
        return 0;
    if (const std::atomic<bool>* cancel = cancel_.load(); cancel && *cancel)
        return 0;
    const int port = settings_.Port;
    if (length < 0)
        length = 0;
    if (length > kFrameSize)
        length = kFrameSize;
    ReportLineError(lib_.ClearTx(port));
    // Bytes that came after the last exchange ended (a slow controller's late reply) are no
    // answer to this request: drop them, so that they cannot be taken for its reply.
    ReportLineError(lib_.ClearRx(port));
    lib_.Dtr(port, 'S');
    if (!WaitLine(true, true))
        return 0;
    lib_.Rts(port, 'S');
    if (!WaitLine(false, true))
        return 0;
    const int written = lib_.Write(port, TxFrame, length);
    sendFailed_ = written < 0;
    ReportLineError(written);
    // The write returns when the last byte has left the port; keep the driver on for the
    // Tx delay so that the converter finishes sending before it turns around.
    if (settings_.TxDelay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(settings_.TxDelay));
    lib_.Rts(port, 'C');
    if (!WaitLine(false, false))
        return 0;
    lib_.Dtr(port, 'C');
    if (!WaitLine(true, false))
        return 0;
    return 1;
}

int ControllerLink::ReceiveFrame() {
    const int port = settings_.Port;
    RxFrame[0] = '\0';
    const int waitTicks = replyWaitTicks_ >= 0 ? replyWaitTicks_.load() : settings_.RxWait;
    const long rxWait = waitTicks < 0 ? 0 : waitTicks;

    // First byte: within (RxWait + 1) ticks.
    const auto firstDeadline = Clock::now() + kTick * (rxWait + 1);
    for (;;) {
        const int waiting = lib_.Waiting(port);
        if (waiting > 0)
            break;
        if (Clock::now() >= firstDeadline)
            return -1;
        if (lib_.WaitForByte(port, MsUntil(firstDeadline)) < 0) {
            // The port is gone: nothing can arrive; let the wait run out without spinning.
            std::this_thread::sleep_for(firstDeadline - Clock::now());
        }
    }

    // Collect until LF. More than 20 ticks without a usable byte end the reply as incomplete;
    // bytes 0 and 128-255 are dropped and do not restart that count.
    const auto silence = kTick * (kInterByteTicks + 1);
    int pos = 0;
    auto lastGood = Clock::now();
    auto incomplete = [&] {
        RxFrame[pos] = '\0';
        ReportLineError(lib_.ClearRx(port));
        return 0;
    };
    for (;;) {
        const int b = lib_.TakeByte(port);
        if (b >= 0) {
            const int byte = b & 0xFF;
            if (byte == '\n') {
                RxFrame[pos++] = '\n';
                RxFrame[pos] = '\0';
                ReportLineError(lib_.ClearRx(port));
                const int kind = ClassifyReply(RxFrame);
                if (kind == 1) {
                    lastLineError_.clear();
                    lastGoodReplyMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count();
                }
                return kind;
            }
            if (byte >= 1 && byte <= 127) {
                if (pos >= kFrameSize - 2) {
                    // No room left for the LF and the NUL: a flood that is no reply. Keep what
                    // fits, drop the rest of it up to its end, and report it as incomplete.
                    RxFrame[pos] = '\0';
                    DiscardUntilQuiet();
                    return incomplete();
                }
                RxFrame[pos++] = static_cast<char>(byte);
                lastGood = Clock::now();
            } else if (Clock::now() - lastGood > silence) {
                return incomplete();
            }
            continue;
        }
        const auto deadline = lastGood + silence;
        if (Clock::now() > deadline)
            return incomplete();
        if (lib_.WaitForByte(port, MsUntil(deadline)) < 0) {
            std::this_thread::sleep_for(deadline - Clock::now());
        }
    }
}

void ControllerLink::DiscardUntilQuiet() {
    const int port = settings_.Port;
    const auto silence = kTick * (kInterByteTicks + 1);
    const auto hardStop = Clock::now() + kMaxDiscard;
    auto lastByte = Clock::now();
    while (Clock::now() < hardStop) {
        const int b = lib_.TakeByte(port);
        if (b >= 0) {
            lastByte = Clock::now();
            if ((b & 0xFF) == '\n')
                return;
            continue;
        }
        const auto deadline = std::min(lastByte + silence, hardStop);
        if (Clock::now() >= deadline)
            return;
        if (lib_.WaitForByte(port, MsUntil(deadline)) < 0)
            return;
    }
}

bool ControllerLink::ExchangeFrame(int length, int attempts) {
    int failures = 0;
    for (;;) {
        if (SendFrame(length) == 1) {
            if (ReceiveFrame() == 1)
                return true;
        } else {
            RxFrame[0] = '\0';
        }
        if (++failures >= attempts)
            return false;
    }
}
