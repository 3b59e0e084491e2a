// Upload: reads the complete parameter set of one connected controller into a ParamSet.
//
// The controller is identified with WHO, its model and options become current, and the five
// level groups are read with DRR requests (LEVEL 1-2 only from a DR controller). The values
// are stored and the limits that depend on the input, the alarms, the retransmission and the
// zone setting are derived again. If any group fails, the set is put back as it was.
#pragma once

#include <array>
#include <string>

#include "base/messages.h"
#include "base/progress.h"
#include "catalogue/param_set.h"

class ControllerLink;

// Everything an upload changes: identity (with the model name, so that a failed upload also
// restores the name shown in the dialog titles), input type and ranges, store and edit buffer.
struct ParamBackup {
    int ModelWord = 0;
    int OptionWord = 0;
    int OptionCode = 0;
    int ModelIndex = 0;
    std::string ModelName;
    int InputType = 0;
    InputRange ActiveRange;
    InputRange PendingRange;
    ParamStore store{};
    ParamEditBuffer buffer{};
};

void BackupParamSet(const ParamSet& set, ParamBackup& backup);
void RestoreParamSet(ParamSet& set, const ParamBackup& backup);

// Register values read by ReadGroupRange, indexed by descriptor index.
using RegisterValues = std::array<int, kParamCount>;

// Reads descriptor indices first..last (present on the model or not) with one DRR request to
// `address`, using the register numbers of the series of `set`, with 2 attempts. On success
// the reply is left in the link's RxFrame and 1 is returned. When no attempt succeeded it
// shows the "UpLoad Error !" message and returns 0.
int ReadGroupRange(ControllerLink& link, const ParamSet& set, int address, int first, int last,
                   MessageSink& messages);

// Takes the values of first..last from the reply in the link's RxFrame, field by field. False
// at the first field that is not four uppercase hex digits.
bool TakeGroupValues(const ControllerLink& link, int first, int last, RegisterValues& values);

// The whole upload. The caller shows the progress dialog (title "UpLoading ...", a bar of
// 0-100 that advances by 5 per step) and passes it as `progress`. Returns 1 on success (after
// "Upload Success!"), 0 on failure with the set unchanged (identification failed) or restored.
int UploadParameters(ControllerLink& link, ParamSet& set, int address, ProgressSink& progress,
                     MessageSink& messages);
