/*
 * Writes a parameter set into one controller. DownloadParameters identifies the controller and
 * refuses when the low 16 bits of the model or option word differ from the set's. It then walks
 * the fixed group plans in order, and for each group selected in `groups`, WriteGroup sends each
 * batch through WriteGroupRange as one DWR exchange. The bar steps once per plan whether or not
 * the plan is selected. The first failing batch ends the download with that group's failure text,
 * shown after the range's own error.
 */
#include "transfer/download.h"

#include <thread>
#include <vector>

#include "catalogue/models.h"
#include "link/frames.h"
#include "link/transport.h"

namespace {

// An inclusive range of descriptor indices sent in one request.
struct Batch {
    int first;
    int last;
};

// `bit` is tested against the `groups` mask. `progressText` labels the stage, and `failureText` is
// shown when any batch of the plan fails.
struct GroupPlan {
    int bit;
    const char* progressText;
    const char* failureText;
    std::vector<Batch> batches;
};

// LEVEL 3 starts with the input type alone; the pause after it and the OUT batch (10) are
// handled in DownloadParameters.
const std::vector<GroupPlan>& Plans() {
    // Built once. Plan order is write order and need not follow index order: LEVEL 1-1 writes
    // 41..45 after LEVEL 2-2 has written 46..73.
    static const std::vector<GroupPlan> plans = {
        {kGroupLevel3,
         "DownLoad Parameter in LEVEL 3",
         "Could Not Progress Download !\nLEVEL 3 : Input, Output and Remote Group",
         {{0, 0}, {1, 3}, {4, 6}, {7, 9}, {10, 10}, {11, 24}}},
        {kGroupLevel21,
         "DownLoad Parameter in LEVEL 2-1",
         "Could Not Progress Download !\nLEVEL 2 : Heater Break Out, Alarm and Transfer Group",
         {{25, 27}, {28, 37}, {38, 38}, {39, 40}}},
        {kGroupLevel22,
         "DownLoad Parameter in LEVEL 2-2",
         "Could Not Progress Download !\nLEVEL 2 : Auto Tuning and PID Group",
         {{46, 73}}},
        {kGroupLevel11,
         "DownLoad Parameter in LEVEL 1-1",
         "Could Not Progress Download !\nLEVEL 1 : Control and Set Value Group",
         {{41, 45}, {74, 77}}},
        {kGroupLevel12,
         "DownLoad Parameter in LEVEL 1-2",
         "Could Not Progress Download !\nLEVEL 1 : Program Group",
         {{78, 103}}},
    };
    return plans;
}

bool WriteGroup(ControllerLink& link, const ParamSet& set, int address, const GroupPlan& plan,
                MessageSink& messages, std::chrono::milliseconds inputTypePause) {
    // Batches go out in listed order. At the first failure the later batches are not sent, while
    // the earlier ones stay written on the controller.
    for (const Batch& batch : plan.batches) {
        // OUT is never written to a GM controller.
        if (batch.first == kOUT && SeriesOf(set.ModelWord) == kSeriesGM)
            continue;
        if (!WriteGroupRange(link, set, address, batch.first, batch.last, messages))
            return false;
        // The controller needs time to switch to a new input type before the range and the
        // settings that depend on it arrive; the pause is made even when INP was not sent.
        if (batch.first == kINP)
            std::this_thread::sleep_for(inputTypePause);
    }
    return true;
}

}  // namespace

int WriteGroupRange(ControllerLink& link, const ParamSet& set, int address, int first, int last,
                    MessageSink& messages) {
    std::vector<RegisterWrite> writes;
    for (int i = first; i <= last; ++i) {
        // Only entries whose present flag is exactly 1 are sent, so a range with absent entries
        // carries fewer register/value pairs.
        if (set.store[i].present != 1)
            continue;
        writes.push_back({RegisterOf(set.ModelWord, i), set.store[i].value});
    }
    // A range with nothing present sends no frame and counts as success.
    if (writes.empty())
        return 1;
    const int length = BuildRegisterWrite(link.TxFrame, address, writes);
    if (!link.ExchangeFrame(length, 2)) {
        messages.Show(MsgIcon::Error, "DownLoad Error !",
                      "DownLoad Failure ! - No Response\nPlease Check Your Communication Line !");
        return 0;
    }
    return 1;
}

int DownloadParameters(ControllerLink& link, const ParamSet& set, int address, int groups,
                       ProgressSink& progress, MessageSink& messages,
                       std::chrono::milliseconds inputTypePause) {
    progress.Step();
    ConnectedModel connected;
    if (!IdentifyController(link, address, progress, messages, connected))
        return 0;
    progress.Step();

    // Only the low 16 bits are compared, so two words differing only above bit 15 pass.
    if ((set.ModelWord & 0xFFFF) != (connected.modelWord & 0xFFFF)) {
        messages.Show(MsgIcon::Error, "Downloading Failure !",
                      "Stop DownLoading !\nModel Type Mismatch Between Current Model and "
                      "Connected One !");
        return 0;
    }
    if ((set.OptionWord & 0xFFFF) != (connected.optionWord & 0xFFFF)) {
        messages.Show(MsgIcon::Error, "Downloading Failure !",
                      "Stop DownLoading !\nOption Type Mismatch Between Current Model and "
                      "Connected One !");
        return 0;
    }

    for (const GroupPlan& plan : Plans()) {
        progress.Step();
        // The step comes before the bit test, so with `groups` set to kGroupLevel3 the bar still
        // advances for all five plans.
        if ((groups & plan.bit) == 0)
            continue;
        progress.SetStageText(plan.progressText);
        if (!WriteGroup(link, set, address, plan, messages, inputTypePause)) {
            messages.Show(MsgIcon::Error, "Download Failure !", plan.failureText);
            return 0;
        }
    }
    // Two closing steps follow the groups, whatever was selected.
    progress.Step();
    progress.Step();
    messages.Show(MsgIcon::Exclamation, "DownLoad OK", "DownLoad Success !");
    return 1;
}
