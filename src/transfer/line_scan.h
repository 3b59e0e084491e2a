// Line scan: asks every address of the line who is there (WHO, one attempt, a short reply
// wait) and lists what answered, so that a technician sees at a glance which controllers the
// line reaches and what they are.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "catalogue/models.h"

class ControllerLink;

// First-byte wait of a scan, in 20 ms ticks (the settings' Rx Wait Time when that is shorter).
// A silent address then costs about the request, the Tx delay and 80 ms.
constexpr int kScanReplyWaitTicks = 3;

struct ScanHit {
    int address = 0;
    bool identified = false;  // the reply named a known model and option fit
    ConnectedModel model;
    std::string series;      // "DR", "GM", "VS"; empty when not identified
    std::string modelName;   // "RE9", "GM7" ...; what answered otherwise
    std::string optionText;  // the option fit as the option dialogs name it
};

class ScanObserver {
  public:
    virtual ~ScanObserver() = default;
    // Called before each address is asked.
    virtual void Probing(int address) = 0;
    virtual void Found(const ScanHit& hit) = 0;
};

// The option fit of an identified controller, as the option dialogs name it ("-00 : None",
// "/01 (AL1), control code 3"); "none" for a model without options.
std::string OptionTextOf(const ConnectedModel& model);
// "DR", "GM", "VS" or "".
std::string SeriesNameOf(int modelWord);

// Asks addresses first..last in turn. Stops before the next address once `cancel` is set, so a
// cancel takes effect within one address, and at the first request the port cannot send
// (`lineFailed`, when given, is then set), so that a broken line gives one message, not one
// per address. Returns what answered, in address order. The link must be open; its reply
// wait is restored afterwards.
std::vector<ScanHit> ScanLine(ControllerLink& link, int first, int last,
                              const std::atomic<bool>& cancel, ScanObserver* observer,
                              bool* lineFailed = nullptr);
