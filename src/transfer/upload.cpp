/*
 * Reads a controller's full parameter set into a ParamSet. UploadParameters identifies the
 * controller, backs up the set, and makes the connected identity current so that register numbers
 * follow its series. It then runs the level readers in order, stopping at the first failure and
 * restoring the backup. Each reader reads its ranges through a shared GroupReader, which sends a
 * DRR with ReadGroupRange, parses the reply with TakeGroupValues and steps the progress. The
 * reader runs the derivation rules for the input, alarms, retransmission and zone before storing
 * the raw values.
 */
#include "transfer/upload.h"

#include <vector>

#include "catalogue/models.h"
#include "catalogue/rules.h"
#include "link/frames.h"
#include "link/transport.h"

namespace {

constexpr const char* kUploadErrorTitle = "UpLoad Error !";
constexpr const char* kNoResponseText =
    "UpLoad Failure ! - No Response\nPlease Check Your Communication Line !";

// Only `value` is written, never the present flag, so absent entries in the range also receive the
// read value.
void StoreValues(ParamSet& set, const RegisterValues& values, int first, int last) {
    for (int i = first; i <= last; ++i)
        set.store[i].value = values[i];
}

// Each group steps the bar when it begins, again when its reply has arrived, and once more at
// its end.
class GroupReader {
  public:
    // `values` is shared by every Read of a group. Each Read overwrites only its own first..last,
    // so earlier entries keep their values.
    GroupReader(ControllerLink& link, ParamSet& set, int address, ProgressSink& progress,
                MessageSink& messages)
        : link_(link), set_(set), address_(address), progress_(progress), messages_(messages) {}

    void Begin(const char* text) {
        progress_.Step();
        progress_.SetStageText(text);
    }
    // Only a failed exchange shows a message. A reply that does not parse returns false without
    // one, after the progress has already stepped.
    bool Read(int first, int last) {
        if (ReadGroupRange(link_, set_, address_, first, last, messages_) != 1)
            return false;
        progress_.Step();
        return TakeGroupValues(link_, first, last, values);
    }
    void End() { progress_.Step(); }

    RegisterValues values{};

  private:
    ControllerLink& link_;
    ParamSet& set_;
    int address_;
    ProgressSink& progress_;
    MessageSink& messages_;
};

bool UploadLevel3(GroupReader& reader, ParamSet& set) {
    reader.Begin("UpLoad Parameter in LEVEL 3");
    if (!reader.Read(0, 24))
        return false;
    const RegisterValues& v = reader.values;
    set.InputType = v[kINP];
    // InputType is set before the rules run, so they derive limits for the uploaded input rather
    // than the old one.
    ApplyParamRules(set);
    InputRange& range = set.ActiveRange;
    // Input type codes below 30 take the FR-H/FR-L branch, and all others take the SL-H/SL-L
    // scaling branch.
    if (v[kINP] < 30) {
        // Thermocouple and resistance inputs: the range is FR-H / FR-L in the uploaded unit.
        if (set.store[kUNIT].value != v[kUNIT])
            StoreUnitChange(set, v[kUNIT]);
        range.high = v[kFRH];
        range.low = v[kFRL];
        range.decimals = v[kDPP];
        set.store[kFRH].value = range.high;
        set.store[kFRH].decimals = range.decimals;
        set.store[kFRL].value = range.low;
        set.store[kFRL].decimals = range.decimals;
        set.store[kDPP].value = range.decimals;
        RangeFollowUp(set, 5);
    } else {
        // Linear inputs: the range is the scaling SL-H / SL-L.
        range.high = v[kSLH];
        range.low = v[kSLL];
        range.decimals = v[kDPP];
        set.store[kSLH].value = range.high;
        set.store[kSLH].decimals = range.decimals;
        set.store[kSLL].value = range.low;
        set.store[kSLL].decimals = range.decimals;
        set.store[kDPP].value = range.decimals;
        RangeFollowUp(set, 7);
        DecimalsFollowUp(set);
    }
    // The output follow-up runs only when OUT actually changes.
    if (set.store[kOUT].value != v[kOUT]) {
        set.store[kOUT].value = v[kOUT];
        OutputFollowUp(set);
    }
    // Stored last, so the read values for 0..24 replace whatever the follow-ups wrote into them.
    StoreValues(set, v, 0, 24);
    reader.End();
    return true;
}

bool UploadLevel21(GroupReader& reader, ParamSet& set) {
    reader.Begin("UpLoad Parameter in LEVEL 2-1");
    if (!reader.Read(25, 40))
        return false;
    const RegisterValues& v = reader.values;
    for (int alarm = 1; alarm <= 3; ++alarm) {
        // Alarms 1..3 map to kA1TY, kA1TY+1 and kA1TY+2.
        const int type = kA1TY + alarm - 1;
        // An alarm type absent on this model is skipped, and its rule is not run.
        if (!set.store[type].present)
            continue;
        set.store[type].value = v[type];
        StoreAlarmTypeRule(set, alarm);
    }
    if (set.store[kRET].present) {
        set.store[kRET].value = v[kRET];
        StoreRetransmissionRule(set);
    }
    // The read values replace those the rules have just set.
    StoreValues(set, v, 25, 40);
    reader.End();
    return true;
}

bool UploadLevel22(GroupReader& reader, ParamSet& set) {
    reader.Begin("UpLoad Parameter in LEVEL 2-2");
    if (!reader.Read(46, 73))
        return false;
    StoreValues(set, reader.values, 46, 73);
    reader.End();
    return true;
}

bool UploadLevel11(GroupReader& reader, ParamSet& set) {
    reader.Begin("UpLoad Parameter in LEVEL 1-1");
    if (!reader.Read(41, 45))
        return false;
    // Zone activity is derived from the read ZONE value before the raw values are stored.
    StoreZoneActivity(set, reader.values[kZONE]);
    StoreValues(set, reader.values, 41, 45);
    // The second read reuses `values`. Indices 41..45 are already stored, so only 74..77 matter
    // here.
    if (!reader.Read(74, 77))
        return false;
    StoreValues(set, reader.values, 74, 77);
    reader.End();
    return true;
}

bool UploadLevel12(GroupReader& reader, ParamSet& set) {
    reader.Begin("UpLoad Parameter in LEVEL 1-2");
    if (!reader.Read(78, 103))
        return false;
    StoreValues(set, reader.values, 78, 103);
    reader.End();
    return true;
}

}  // namespace

// A field-by-field copy: any field added to ParamBackup must be added here and in RestoreParamSet.
void BackupParamSet(const ParamSet& set, ParamBackup& backup) {
    backup.ModelWord = set.ModelWord;
    backup.OptionWord = set.OptionWord;
    backup.OptionCode = set.OptionCode;
    backup.ModelIndex = set.ModelIndex;
    backup.ModelName = set.ModelName;
    backup.InputType = set.InputType;
    backup.ActiveRange = set.ActiveRange;
    backup.PendingRange = set.PendingRange;
    backup.store = set.store;
    backup.buffer = set.buffer;
}

void RestoreParamSet(ParamSet& set, const ParamBackup& backup) {
    set.ModelWord = backup.ModelWord;
    set.OptionWord = backup.OptionWord;
    set.OptionCode = backup.OptionCode;
    set.ModelIndex = backup.ModelIndex;
    set.ModelName = backup.ModelName;
    set.InputType = backup.InputType;
    set.ActiveRange = backup.ActiveRange;
    set.PendingRange = backup.PendingRange;
    set.store = backup.store;
    set.buffer = backup.buffer;
}

int ReadGroupRange(ControllerLink& link, const ParamSet& set, int address, int first, int last,
                   MessageSink& messages) {
    std::vector<int> registers;
    // Every index in the range is requested, present on the model or not, so the reply fields line
    // up with indices.
    for (int i = first; i <= last; ++i)
        registers.push_back(RegisterOf(set.ModelWord, i));
    const int length = BuildRegisterRead(link.TxFrame, address, registers);
    if (!link.ExchangeFrame(length, 2)) {
        messages.Show(MsgIcon::Error, kUploadErrorTitle, kNoResponseText);
        return 0;
    }
    return 1;
}

bool TakeGroupValues(const ControllerLink& link, int first, int last, RegisterValues& values) {
    const std::string reply(link.RxFrame);
    for (int i = first; i <= last; ++i) {
        int value = 0;
        // Field k is index first+k: with first 25, index 28 is read from field 3.
        if (!HexToSigned(ReplyField(reply, i - first), value))
            return false;
        values[i] = value;
    }
    return true;
}

int UploadParameters(ControllerLink& link, ParamSet& set, int address, ProgressSink& progress,
                     MessageSink& messages) {
    progress.Step();
    ConnectedModel connected;
    // A failed identification returns before the backup, leaving the set untouched.
    if (!IdentifyController(link, address, progress, messages, connected))
        return 0;

    ParamBackup backup;
    // The backup is taken before the identity below is overwritten, so a restore brings back the
    // old model.
    BackupParamSet(set, backup);
    progress.Step();

    // The identity is made current before any read, because ReadGroupRange picks register numbers
    // from the set's model word.
    set.ModelWord = connected.modelWord;
    set.OptionWord = connected.optionWord;
    set.OptionCode = connected.optionCode;
    set.ModelIndex = connected.modelIndex;
    set.ModelName = ModelNameOf(connected.modelIndex);

    GroupReader reader(link, set, address, progress, messages);
    // The && chain stops at the first failing group. LEVEL 1-2 is read only when the series is DR;
    // other series skip it and still succeed.
    const bool ok = UploadLevel3(reader, set) && UploadLevel21(reader, set) &&
                    UploadLevel22(reader, set) && UploadLevel11(reader, set) &&
                    (SeriesOf(set.ModelWord) != kSeriesDR || UploadLevel12(reader, set));
    if (!ok) {
        // Any group failure restores the whole set, including values stored by groups that
        // succeeded.
        RestoreParamSet(set, backup);
        return 0;
    }
    progress.Step();
    messages.Show(MsgIcon::Exclamation, "UpLoad OK", "Upload Success!");
    return 1;
}
