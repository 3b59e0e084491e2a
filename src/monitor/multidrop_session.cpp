/*
 * Polls the multidrop rows on a thread of its own. Start turns each table row into a ready-made
 * request and launches Run, which waits the start pause, sets the shared flags, then loops over
 * the rows, taking the port lock at the first row of each cycle and releasing it after the last.
 * PollRow sends a row's request up to twice, decodes the reply through DecodeMultidropReply, which
 * uses MultidropFaultTexts and FormatMultidropValue, and reports values, changed lamps or a comm
 * error to the sink. The destructor's abort flag cuts both pauses short.
 */
#include "monitor/multidrop_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A row gets at most two exchanges per cycle before it is reported as a comm error.
constexpr int kAttemptsPerRow = 2;

const char* const kCommText1 = "Comm ";
const char* const kCommText2 = "Error ";

// Releases the port lock on every way out of the polling loop.
class CycleLock {
  public:
    explicit CycleLock(TurnLock& lock) : lock_(lock) {}
    ~CycleLock() { Release(); }
    // Take and Release are idempotent through held_, so the loop can release at the end of a cycle
    // and again after the loop without unlocking twice.
    void Take() {
        if (!held_) {
            lock_.lock();
            held_ = true;
        }
    }
    void Release() {
        if (held_) {
            held_ = false;
            lock_.unlock();
        }
    }

  private:
    TurnLock& lock_;
    bool held_ = false;
};

}  // namespace

bool MultidropFaultTexts(int inputState, std::string& value1, std::string& value2) {
    // The first set bit in this order wins: inputState 0x3 gives RJC / Error, 0x5 gives b.out in
    // both texts.
    if (inputState & 0x2) {
        value1 = "RJC ";
        value2 = "Error ";
    } else if (inputState & 0x1) {
        value1 = value2 = "b.out ";
    } else if (inputState & 0x4) {
        value1 = value2 = "+over ";
    } else if (inputState & 0x8) {
        value1 = value2 = "-over ";
    } else {
        return false;
    }
    return true;
}

std::string FormatMultidropValue(int value, int dotPosition) {
    // A dot position read from a damaged file must not ask for thousands of decimals.
    const int dot = std::clamp(dotPosition, 0, 3);
    char text[32];
    if (dot == 0) {
        // Without a dot, 1234 becomes "1234 ".
        std::snprintf(text, sizeof text, "%d ", value);
        return text;
    }
    // Whole and decimal digits from the integer itself, so that no rounding can creep in.
    static const int kScale[] = {1, 10, 100, 1000};
    const int scale = kScale[dot];
    const int magnitude = std::abs(value);
    // The sign is written separately because the whole part can be zero: -5 at dot 2 gives "-0.05
    // ". %0*d pads the decimals to dot digits, so 1205 at dot 3 gives "1.205 " and 1005 gives
    // "1.005 ".
    std::snprintf(text, sizeof text, "%s%d.%0*d ", value < 0 ? "-" : "", magnitude / scale, dot,
                  magnitude % scale);
    return text;
}

bool DecodeMultidropReply(const std::string& reply, const MultiDropRow& row,
                          MultidropReading& reading) {
    int inputState = 0, alarms = 0;
    if (!HexToUnsigned(ReplyField(reply, 0), inputState) ||
        !HexToUnsigned(ReplyField(reply, 1), alarms)) {
        return false;
    }
    // Alarm bits are stored even when a fault follows; in the fault case the value fields are not
    // read at all.
    reading.alarmBits = alarms & 0x7;
    if (MultidropFaultTexts(inputState, reading.value1, reading.value2))
        return true;
    int value1 = 0;
    if (!HexToSigned(ReplyField(reply, 2), value1))
        return false;
    reading.value1 = FormatMultidropValue(value1, row.dotPosition1);
    // Only a row whose hasRegister2 is exactly 1 reads a fourth field; any other value leaves
    // value2 empty.
    reading.value2.clear();
    if (row.hasRegister2 == 1) {
        int value2 = 0;
        if (!HexToSigned(ReplyField(reply, 3), value2))
            return false;
        reading.value2 = FormatMultidropValue(value2, row.dotPosition2);
    }
    return true;
}

MultidropSession::MultidropSession(ControllerLink& link, TurnLock& portLock, std::atomic<int>& run,
                                   std::atomic<int>& active, MultidropSink& sink, Timing timing)
    : link_(link), portLock_(portLock), run_(run), active_(active), sink_(sink), timing_(timing) {}

MultidropSession::~MultidropSession() {
    // run_ stops the loop before its next request; abort_ is set under the mutex so a Pause
    // already waiting cannot miss it, and both pauses then return at once.
    run_ = 0;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        abort_ = true;
    }
    wake_.notify_all();
    Join();
}

bool MultidropSession::Start(const MultiDropTable& table) {
    const int count = std::clamp(table.count, 0, kMultiDropMaxRows);
    // The thread stays joinable until Join or the destructor joins it, so a session cannot start
    // again before that.
    if (count == 0 || thread_.joinable())
        return false;
    // Rows are copied, so edits to the table during the run do not reach the thread.
    rows_.assign(table.rows.begin(), table.rows.begin() + count);
    requests_.clear();
    char frame[kFrameSize];
    for (const MultiDropRow& row : rows_) {
        const int length =
            row.hasRegister2 == 1
                ? BuildMultidropRead(frame, row.address, row.register1, row.register2)
                : BuildMultidropRead(frame, row.address, row.register1);
        requests_.emplace_back(frame, static_cast<std::size_t>(length));
    }
    // Alarm state starts at 0, matching the panels' unlit lamps, so the first ShowLamps comes only
    // when a row reports nonzero alarm bits.
    shownAlarms_.assign(rows_.size(), 0);
    finished_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void MultidropSession::Stop() {
    run_ = 0;
}

void MultidropSession::Join() {
    // Joining from the session's own thread would fail, so that case returns without waiting.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

bool MultidropSession::Pause(std::chrono::milliseconds pause) {
    std::unique_lock<std::mutex> guard(mutex_);
    // wait_for with a predicate returns true when abort_ became true, so the negation is true only
    // when the full pause elapsed.
    return !wake_.wait_for(guard, pause, [this] { return abort_; });
}

void MultidropSession::PollRow(std::size_t row) {
    const std::string& request = requests_[row];
    bool good = false;
    MultidropReading reading;
    // A reply is good when it carries "OK" and every field the row needs reads as hex.
    for (int attempt = 0; attempt < kAttemptsPerRow && !good; ++attempt) {
        // A stop that came during a failed attempt ends the row at once; its panel is gone.
        if (attempt > 0 && !run_.load())
            return;
        // The request is copied into the link's transmit buffer for every attempt and
        // NUL-terminated after its last byte.
        std::memcpy(link_.TxFrame, request.data(), request.size());
        link_.TxFrame[request.size()] = '\0';
        if (link_.ExchangeFrame(static_cast<int>(request.size()), 1))
            good = DecodeMultidropReply(link_.Reply(), rows_[row], reading);
    }
    const int index = static_cast<int>(row);
    // A failed row beeps and shows the comm texts but leaves its lamps and shownAlarms_ as they
    // were.
    if (!good) {
        sink_.Beep();
        sink_.ShowValues(index, kCommText1, kCommText2);
        return;
    }
    if (reading.alarmBits != shownAlarms_[row]) {
        shownAlarms_[row] = reading.alarmBits;
        sink_.ShowLamps(index, reading.alarmBits);
    }
    sink_.ShowValues(index, reading.value1, reading.value2);
}

void MultidropSession::Run() {
    // When the start pause is cut short by the destructor, polling is skipped but the end is still
    // reported; the end pause then returns at once.
    if (Pause(timing_.startPause)) {
        active_ = 1;
        run_ = 1;
        sink_.Started();

        CycleLock lock(portLock_);
        std::size_t row = 0;
        while (run_.load()) {
            if (row == 0) {
                // The wait for the line may be long while a trend cycle holds it.
                lock.Take();
                // A stop that came while waiting for the lock ends the loop before any request of
                // this cycle.
                if (!run_.load())
                    break;
            }
            PollRow(row);
            // After the last row the lock is released, so another user of the port can take its
            // turn before the next cycle.
            if (++row == rows_.size()) {
                lock.Release();
                row = 0;
                ++cycles_;
            }
        }
        // Releases a lock still held when a stop came mid-cycle, before active_ is cleared and
        // before the end pause.
        lock.Release();
        active_ = 0;
    }
    Pause(timing_.endPause);
    // finished_ is set before Ended, so Running already reports false when the end is reported.
    finished_ = true;
    sink_.Ended();
}
