// Download: writes the current parameter set into one connected controller of the same model
// and options, group by group, with DWR requests. The parameter set is never changed.
#pragma once

#include <chrono>

#include "base/messages.h"
#include "base/progress.h"
#include "catalogue/param_set.h"

class ControllerLink;

// Bits of the groups to write.
constexpr int kGroupLevel3 = 1;
constexpr int kGroupLevel21 = 2;
constexpr int kGroupLevel22 = 4;
constexpr int kGroupLevel11 = 8;
constexpr int kGroupLevel12 = 16;
constexpr int kAllGroups = 31;

// How long the controller gets after a new input type before the rest of LEVEL 3 is sent.
constexpr std::chrono::milliseconds kInputTypePause{2000};

// Writes the present entries among descriptor indices first..last in one DWR request to
// `address` (register numbers of the series of `set`, values as their low 16 bits in four
// uppercase hex digits), with 2 attempts. A range without a present entry sends nothing and
// returns 1. When no attempt succeeded it shows the "DownLoad Error !" message and returns 0.
int WriteGroupRange(ControllerLink& link, const ParamSet& set, int address, int first, int last,
                    MessageSink& messages);

// The whole download of the groups in `groups`. The caller shows the progress dialog (title
// "DownLoading ...", a bar of 0-100 that advances by 10 per step) and passes it as `progress`.
// Stops before any write when the connected controller's model or options differ from the
// set's. Returns 1 on success (after "DownLoad Success !"), 0 on failure after its messages.
int DownloadParameters(ControllerLink& link, const ParamSet& set, int address, int groups,
                       ProgressSink& progress, MessageSink& messages,
                       std::chrono::milliseconds inputTypePause = kInputTypePause);
