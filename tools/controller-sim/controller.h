// One simulated controller: its register map, the answers to the six commands and the
// process that moves its measured value, alarms and program. Not thread-safe; the
// simulator guards every controller with its own lock.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "controller_sim.h"

namespace sim::detail {

// Register numbers the simulation reads or writes.
enum Reg : int {
    kRegPv = 1,
    kRegWorkingSv = 2,
    kRegOutput = 3,
    kRegSegment = 4,
    kRegSegmentLeft = 5,
    kRegAlarms = 9,
    kRegInputState = 17,
    kRegStatus = 18,
    kRegMode = 100,
    kRegRunStop = 101,
    kRegProgramStartSv = 202,
    kRegFirstSegment = 203,  // SV and time pairs 0203/0204 .. 0221/0222
    kRegEndAction = 223,
    kRegStartMode = 225,
    kRegSvNumber = 300,
    kRegSv1 = 301,
    kRegAlarmType1 = 410,
    kRegAlarmBand1 = 413,
    kRegAlarmValue1 = 416,
    kRegRangeHigh = 612,
    kRegRangeLow = 613,
    kRegDecimals = 614,
};

constexpr int kRegisterCount = 10000;  // four decimal digits
constexpr int kSegmentCount = 10;
constexpr int kStatusProgramRuns = 0x200;

enum class Series { DR, GM, VS };

// A request for one controller, split into its parts. `body` is the frame without STX and
// CR LF; `trailerOk` is false when the frame did not end with CR LF.
struct Request {
    std::string body;
    bool trailerOk = true;
    std::string command;     // characters 2..4 of the body (may be short)
    std::vector<int> named;  // register numbers the request names, as far as they parse
};

// Splits a frame body into command and named registers. Returns false when the first two
// characters are not an address (the request cannot be for anyone).
bool SplitRequest(std::string_view body, bool trailerOk, Request* request, int* address);

class Controller {
  public:
    explicit Controller(const ControllerSpec& spec);

    const ControllerSpec& Spec() const { return spec_; }
    Series GetSeries() const { return series_; }

    // The reply to a request addressed to this controller, CR LF included: a good reply
    // with "OK", or a refusal with "ER" for a malformed request or an unknown command.
    std::string Answer(const Request& request);
    // The refusal this controller sends for a request.
    std::string Refusal(const Request& request) const;

    int Register(int reg) const;
    // Writes from the line (DWR, DWS): the low 16 bits are kept, 0101 starts or stops the
    // program.
    void Write(int reg, int value);
    // Writes from a test: as Write, and a computed register keeps this value from then on.
    void SetFromTest(int reg, int value);

    // Advances the process by `seconds`.
    void Step(double seconds);

  private:
    void SetComputed(int reg, int value);
    double ProgramStartSv() const;
    void StartProgram();
    void StopProgram();
    double ProgramSetValue(double seconds);
    double Scale() const;
    void UpdateAlarms(double pv, double target);

    std::string Prefix(const Request& request) const;
    bool AnswerRead(const std::vector<std::string>& fields, std::string* out) const;
    bool AnswerWrite(const std::vector<std::string>& fields, bool single);
    bool AnswerMonitorList(const std::vector<std::string>& fields);

    ControllerSpec spec_;
    Series series_;
    std::vector<int> registers_;
    std::set<int> pinned_;
    std::vector<int> monitorList_;
    bool hasMonitorList_ = false;

    // Process state.
    bool started_ = false;
    double pv_ = 0;
    double clock_ = 0;
    bool programRuns_ = false;
    int segment_ = 0;
    double segmentElapsed_ = 0;
    double segmentStartSv_ = 0;
    bool alarmOn_[3] = {false, false, false};
};

// Series of a known model name.
Series SeriesOf(const std::string& model);

}  // namespace sim::detail
