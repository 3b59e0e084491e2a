// Series, models, option fits and the identification of a connected controller.
//
// ModelWord: series bit in the high byte (0x100 DR, 0x200 GM, 0x400 VS), one model bit in the
// low byte. OptionWord: the option hardware as a bit set plus 0x8000 for the heating/cooling
// type. OptionCode: which entry of the model's option list is chosen (layout by series).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/messages.h"
#include "base/progress.h"
#include "catalogue/param_set.h"

class ControllerLink;

constexpr int kSeriesMask = 0xF00;
constexpr int kSeriesDR = 0x100;
constexpr int kSeriesGM = 0x200;
constexpr int kSeriesVS = 0x400;
constexpr int kOptionHC = 0x8000;

// Model bits (low byte of the ModelWord).
constexpr int kModel9 = 0x01, kModel7 = 0x02, kModel3 = 0x04, kModel2 = 0x08, kModel4 = 0x10;
constexpr int kModelZI100 = 0x01, kModelDE100 = 0x02;

inline int SeriesOf(int modelWord) {
    return modelWord & kSeriesMask;
}

struct ModelInfo {
    int modelWord;      // series bit | model bit
    int modelIndex;     // 1-10
    const char* name;   // ModelName set by the model dialogs ("RE9", "DR2", "DE100" ...)
    const char* label;  // the model as the catalogue names it ("RE9 (96x96)" ...)
};

// The twelve models in catalogue order.
extern const std::array<ModelInfo, 12> Models;
// The model of a ModelWord; nullptr when the word names no model.
const ModelInfo* FindModel(int modelWord);
// ModelIndex of a ModelWord (0x101 -> 1 ... 0x402 -> 10); 0 when unknown.
int ModelIndexOf(int modelWord);

// The fixed name list indexed by ModelIndex, used after an upload and for the parameter file
// folders: "", "RE9", "RO7", "DR4", "DR23", "RI9", "GM7", "GM4", "GM23", "VSC", "VSI".
extern const std::array<const char*, 11> ModelNameList;
// ModelNameList[index], or "" outside 0-10.
std::string ModelNameOf(int modelIndex);

// One entry of a model's option list. `mask` is the output-type mask of the GM lists (bit d =
// offered for control code d); 0 for the other series.
struct OptionEntry {
    const char* label;  // UTF-8 ("-□0 : None", "/00 (none)" ...)
    std::uint16_t bits;
    std::uint16_t mask;
};

extern const std::array<OptionEntry, 8> RE9Options;
extern const std::array<OptionEntry, 16> RO7Options;
extern const std::array<OptionEntry, 1> DR23Options;
extern const std::array<OptionEntry, 2> ZI100Options;
extern const std::array<OptionEntry, 2> VA101Options;
extern const std::array<OptionEntry, 40> RI9Options;
extern const std::array<OptionEntry, 31> GM7Options;
extern const std::array<OptionEntry, 12> GM23Options;
extern const std::array<OptionEntry, 13> GM4Options;

// The option list of a model (empty for DR4 and unknown words).
std::span<const OptionEntry> OptionListOf(int modelWord);
// GM: positions in `list` of the entries offered for control code d (mask bit d set), in order.
int GmEntriesForCode(std::span<const OptionEntry> list, int controlCode, int* positions, int max);
// GM: the list entry chosen by an OptionCode (control code in the high byte, position among the
// allowed entries in the low byte); nullptr when it names none.
const OptionEntry* GmEntryOfCode(int modelWord, int optionCode);

// The identity decoded from a WHO reply, kept apart from the current set.
struct ConnectedModel {
    int modelWord = 0;
    int optionWord = 0;
    int optionCode = 0;
    int modelIndex = 0;

    friend bool operator==(const ConnectedModel&, const ConnectedModel&) = default;
};

// Decodes the identification of a WHO reply: the text from three characters after the first
// "OK" to the end of the reply (line end included) must be exactly 20 characters. False when
// it is not a DR or GM identification of a known model and option fit; `out` is then left as
// it was.
bool DecodeIdentification(std::string_view reply, ConnectedModel& out);

// Shows "Reading Model Type", sends WHO to `address` with 2 attempts, steps the progress once
// and decodes the reply. Failures show "UpLoad Error !" (no response, or invalid model
// information) and return false.
bool IdentifyController(ControllerLink& link, int address, ProgressSink& progress,
                        MessageSink& messages, ConnectedModel& out);

// ---- Model choice (series and model dialogs of the wizard) ----------------------------------
// The series dialog opened: ModelWord = series bit, OptionCode = 0, ModelIndex = 0.
void ChooseSeries(ParamSet& set, int seriesBit);
// A model button: model bit into ModelWord; OptionWord from the model's list at OptionCode
// (RE9, RO7, ZI100, VA101), 0x31 for DR3/DR2; DR4 and GM start from the fit their OptionCode
// names (0 after the series dialog: no options) rather than keep an earlier series' bits;
// ModelIndex and ModelName; InputType 1; ApplyParamRules. Returns false (and changes nothing)
// for a model bit the series does not have. Moving to the function selection is the wizard's.
bool ChooseModel(ParamSet& set, int modelBit);
