// Compare with controller: reads the parameters of one controller (as an upload does, into a
// scratch set, never into the current one) and lists those whose values differ from the set.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/progress.h"
#include "catalogue/models.h"
#include "catalogue/param_set.h"

class ControllerLink;

struct CompareRow {
    int index = 0;          // descriptor index
    ParamEntry set;         // the current set's record
    ParamEntry controller;  // the controller's, with the decimals and limits its settings give
};

struct CompareResult {
    enum Outcome {
        kCompared,       // rows hold the differences (none: no difference)
        kModelMismatch,  // a different model answered: nothing to compare
        kFailed,         // reading failed: `failure` says why
        kCancelled,
    };
    Outcome outcome = kFailed;
    std::vector<CompareRow> rows;
    // Said plainly when the model or the option fit differs; empty otherwise.
    std::string mismatch;
    std::string failure;
    ParamSet controller;  // what was read (the scratch set)
};

// The identity of a set, in the terms of an identification.
ConnectedModel IdentityOfSet(const ParamSet& set);

// Reads the controller at `address` into a scratch set and compares it with `current`, which is
// never changed. The progress steps as for an upload (by 5). Once `cancel` is set, the next
// request is not sent and the result is kCancelled. The upload's messages are not shown: a
// failure is returned in `failure` for the caller to show.
CompareResult CompareWithController(ControllerLink& link, const ParamSet& current, int address,
                                    ProgressSink& progress, const std::atomic<bool>& cancel);

// The parameters present in both sets whose values differ, in descriptor order.
std::vector<CompareRow> DifferingParameters(const ParamSet& current, const ParamSet& controller);
