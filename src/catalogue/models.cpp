// The catalogue of series, models and option fits, the model choice, and the decoding of a
// controller's WHO identification.
#include "catalogue/models.h"

#include "catalogue/rules.h"
#include "link/frames.h"
#include "link/transport.h"

// Each entry pairs a model word (series bit OR model bit) with its ModelNameList index, a short
// name and a display label; DR3 and DR2 share index 4 and GM3 and GM2 share index 8, matching the
// single DR23 and GM23 names.
const std::array<ModelInfo, 12> Models = {{
    {kSeriesDR | kModel9, 1, "RE9", "RE9 (96x96)"},
    {kSeriesDR | kModel7, 2, "RO7", "RO7 (72x72)"},
    {kSeriesDR | kModel3, 4, "DR3", "DR3 (96x48)"},
    {kSeriesDR | kModel2, 4, "DR2", "DR2 (48x96)"},
    {kSeriesDR | kModel4, 3, "DR4", "DR4 (48x48)"},
    {kSeriesGM | kModel9, 5, "RI9", "RI9 (96x96)"},
    {kSeriesGM | kModel7, 6, "GM7", "GM7 (72x72)"},
    {kSeriesGM | kModel3, 8, "GM3", "GM3 (96x48)"},
    {kSeriesGM | kModel2, 8, "GM2", "GM2 (48x96)"},
    {kSeriesGM | kModel4, 7, "GM4", "GM4 (48x48)"},
    {kSeriesVS | kModelZI100, 9, "ZI100", "ZI100 digital controller"},
    {kSeriesVS | kModelDE100, 10, "DE100", "VA101 digital indicator"},
}};

// Index 0 is an empty name, reached for any model word FindModel does not know, because
// ModelIndexOf then returns 0.
const std::array<const char*, 11> ModelNameList = {"",    "RE9", "RO7",  "DR4", "DR23", "RI9",
                                                   "GM7", "GM4", "GM23", "VSC", "VSI"};

const ModelInfo* FindModel(int modelWord) {
    for (const ModelInfo& m : Models) {
        // Only the low 16 bits of the argument are compared, so higher bits in a wider int are
        // ignored.
        if (m.modelWord == (modelWord & 0xFFFF))
            return &m;
    }
    return nullptr;
}

int ModelIndexOf(int modelWord) {
    const ModelInfo* m = FindModel(modelWord);
    return m != nullptr ? m->modelIndex : 0;
}

std::string ModelNameOf(int modelIndex) {
    // Indexes outside 0-10 give an empty name instead of reading past the table.
    if (modelIndex < 0 || modelIndex >= static_cast<int>(ModelNameList.size()))
        return "";
    return ModelNameList[static_cast<std::size_t>(modelIndex)];
}

// ---- Option lists -------------------------------------------------------------------------
// Labels as the controllers' catalogue writes them (□ marks the other option digit).

const std::array<OptionEntry, 8> RE9Options = {{
    {"-□0 : None", 0x31, 0},
    {"-□1 : RS485", 0x33, 0},
    {"-□2 : HB2", 0x3D, 0},
    {"-□3 : REMOTE", 0x71, 0},
    {"-□4 : RS485/HB2", 0x3F, 0},
    {"-□5 : RS485/REMOTE", 0x73, 0},
    {"-□6 : HB2/REMOTE", 0x7D, 0},
    {"-□7 : RS485/HB2/REMOTE", 0x7F, 0},
}};

// A list's position is the option digit: DecodeDR stores it in the low bits of optionCode and
// ChooseModel reads it back from OptionCode & 0x0F, so reordering entries changes which fit a
// stored code means.
const std::array<OptionEntry, 16> RO7Options = {{
    {"-□0 : None", 0x10, 0},
    {"-□1 : RET", 0x11, 0},
    {"-□2 : RS485", 0x12, 0},
    {"-□3 : HB1", 0x14, 0},
    {"-□4 : DI2", 0x30, 0},
    {"-□5 : REMOTE", 0x50, 0},
    {"-□6 : RET/RS485", 0x13, 0},
    {"-□7 : RET/HB1", 0x15, 0},
    {"-□8 : RET/DI2", 0x31, 0},
    {"-□9 : RET/REMOTE", 0x51, 0},
    {"-□A : RS485/HB1", 0x16, 0},
    {"-□B : RS485/REMOTE", 0x52, 0},
    {"-□C : HB1/DI2", 0x34, 0},
    {"-□D : RET/RS485/HB1", 0x17, 0},
    {"-□E : RET/HB1/DI2", 0x35, 0},
    {"-□F : RET/RS485/REMOTE", 0x53, 0},
}};

// DR3 and DR2 have only this fit; DecodeDR accepts them only with bits 0x31, and ChooseModel
// always sets those bits.
const std::array<OptionEntry, 1> DR23Options = {{
    {"-□0 : RET/AL2/DI", 0x31, 0},
}};

const std::array<OptionEntry, 2> ZI100Options = {{
    {"-□0 : None", 0x09, 0},
    {"-□1 : RS485", 0x0B, 0},
}};

const std::array<OptionEntry, 2> VA101Options = {{
    {"-□0 : None", 0x09, 0},
    {"-□1 : RS485", 0x0B, 0},
}};

// Entry 31 reads "RET,COM,HB1,HB2" but carries bits 0x63: controllers report the bits, so the
// data stays as the catalogue has it.
const std::array<OptionEntry, 40> RI9Options = {{
    {"/00 (none)", 0x00, 0x1FFF},
    {"/01 (AL1)", 0x08, 0x1FFF},
    {"/02 (AL1,AL2)", 0x18, 0x03FF},
    {"/03 (RET)", 0x01, 0x1E4F},
    {"/04 (COM)", 0x02, 0x1FFF},
    {"/05 (DI1, DI2)", 0x60, 0x1FFF},
    {"/06 (HB1,AL1)", 0x0C, 0x1ED3},
    {"/07 (HB1,AL1,AL2)", 0x1C, 0x02D3},
    {"/08 (RET,AL1)", 0x09, 0x1E4F},
    {"/09 (RET,AL1,AL2)", 0x19, 0x024F},
    {"/10 (RET,COM)", 0x03, 0x1E4F},
    {"/11 (RET,DI1,DI2)", 0x61, 0x1E4F},
    {"/12 (RET,HB1,AL1)", 0x0D, 0x1E43},
    {"/13 (RET,HB1,AL1,AL2)", 0x1D, 0x0243},
    {"/14 (COM,AL1)", 0x0A, 0x1FFF},
    {"/15 (COM,AL1,AL2)", 0x1A, 0x03FF},
    {"/16 (COM,DI1,DI2)", 0x62, 0x1FFF},
    {"/17 (COM,HB1,AL1)", 0x0E, 0x1ED3},
    {"/18 (COM,HB1,AL1,AL2)", 0x1E, 0x02D3},
    {"/19 (AL1,DI1,DI2)", 0x68, 0x1FFF},
    {"/20 (AL1,AL2,DI1,DI2)", 0x78, 0x03FF},
    {"/21 (HB1,AL1,DI1,DI2)", 0x6C, 0x1ED3},
    {"/22 (HB1,AL1,AL2,DI1,DI2)", 0x7C, 0x02D3},
    {"/23 (RET,COM,AL1)", 0x0B, 0x1E4F},
    {"/24 (RET,COM,AL1,AL2)", 0x1B, 0x024F},
    {"/25 (RET,COM,HB1,AL1)", 0x0F, 0x1E43},
    {"/26 (RET,COM,HB1,AL1,AL2)", 0x1F, 0x0243},
    {"/27 (RET,AL1,DI1,DI2)", 0x69, 0x1E4F},
    {"/28 (RET,AL1,AL2,DI1,DI2)", 0x79, 0x024F},
    {"/29 (RET,HB1,AL1,DI1,DI2)", 0x6D, 0x1E43},
    {"/30 (RET,HB1,AL1,AL2,DI1,DI2)", 0x7D, 0x0243},
    {"/31 (RET,COM,HB1,HB2)", 0x63, 0x1E4F},
    {"/32 (COM,AL1,DI1,DI2)", 0x6A, 0x1FFF},
    {"/33 (COM,AL1,AL2,DI1,DI2)", 0x7A, 0x03FF},
    {"/34 (COM,HB1,AL1,DI1,DI2)", 0x6E, 0x1ED3},
    {"/35 (COM,HB1,AL1,AL2,DI1,DI2)", 0x7E, 0x02D3},
    {"/36 (RET,COM,AL1,DI1,DI2)", 0x6B, 0x1E4F},
    {"/37 (RET,COM,AL1,AL2,DI1,DI2)", 0x7B, 0x024F},
    {"/38 (RET,COM,HB1,AL1,DI1,DI2)", 0x6F, 0x1E43},
    {"/39 (RET,COM,HB1,AL1,AL2,DI1,DI2)", 0x7F, 0x0243},
}};

// RI9 entries 0-30 with the same labels and bits; the masks differ for the heater-break
// entries (6, 17, 21 / 7, 18, 22 / 12, 25, 29 / 13, 26, 30) and for entry 16.
const std::array<OptionEntry, 31> GM7Options = {{
    {"/00 (none)", 0x00, 0x1FFF},
    {"/01 (AL1)", 0x08, 0x1FFF},
    {"/02 (AL1,AL2)", 0x18, 0x03FF},
    {"/03 (RET)", 0x01, 0x1E4F},
    {"/04 (COM)", 0x02, 0x1FFF},
    {"/05 (DI1, DI2)", 0x60, 0x1FFF},
    {"/06 (HB1,AL1)", 0x0C, 0x16DB},
    {"/07 (HB1,AL1,AL2)", 0x1C, 0x02DB},
    {"/08 (RET,AL1)", 0x09, 0x1E4F},
    {"/09 (RET,AL1,AL2)", 0x19, 0x024F},
    {"/10 (RET,COM)", 0x03, 0x1E4F},
    {"/11 (RET,DI1,DI2)", 0x61, 0x1E4F},
    {"/12 (RET,HB1,AL1)", 0x0D, 0x164B},
    {"/13 (RET,HB1,AL1,AL2)", 0x1D, 0x024B},
    {"/14 (COM,AL1)", 0x0A, 0x1FFF},
    {"/15 (COM,AL1,AL2)", 0x1A, 0x03FF},
    {"/16 (COM,DI1,DI2)", 0x62, 0x0004},
    {"/17 (COM,HB1,AL1)", 0x0E, 0x16DB},
    {"/18 (COM,HB1,AL1,AL2)", 0x1E, 0x02DB},
    {"/19 (AL1,DI1,DI2)", 0x68, 0x1FFF},
    {"/20 (AL1,AL2,DI1,DI2)", 0x78, 0x03FF},
    {"/21 (HB1,AL1,DI1,DI2)", 0x6C, 0x16DB},
    {"/22 (HB1,AL1,AL2,DI1,DI2)", 0x7C, 0x02DB},
    {"/23 (RET,COM,AL1)", 0x0B, 0x1E4F},
    {"/24 (RET,COM,AL1,AL2)", 0x1B, 0x024F},
    {"/25 (RET,COM,HB1,AL1)", 0x0F, 0x164B},
    {"/26 (RET,COM,HB1,AL1,AL2)", 0x1F, 0x024B},
    {"/27 (RET,AL1,DI1,DI2)", 0x69, 0x1E4F},
    {"/28 (RET,AL1,AL2,DI1,DI2)", 0x79, 0x024F},
    {"/29 (RET,HB1,AL1,DI1,DI2)", 0x6D, 0x164B},
    {"/30 (RET,HB1,AL1,AL2,DI1,DI2)", 0x7D, 0x024B},
}};

// In GM lists, bit n of mask says whether the entry is offered under control code n. An entry's
// number within a code counts only the entries whose bit is set, not its place in the array.
const std::array<OptionEntry, 12> GM23Options = {{
    {"/00 (none)", 0x00, 0x1FFF},
    {"/01 (AL1)", 0x08, 0x1FFF},
    {"/02 (AL1,AL2)", 0x18, 0x03FF},
    {"/03 (DI1,DI2)", 0x60, 0x1FFF},
    {"/04 (RET)", 0x01, 0x1E4F},
    {"/05 (RET,AL1)", 0x09, 0x1E4F},
    {"/06 (RET,AL1,AL2)", 0x19, 0x024F},
    {"/07 (RET,DI1,DI2)", 0x61, 0x1E4F},
    {"/08 (AL1,DI1,DI2)", 0x68, 0x1FFF},
    {"/09 (AL1,AL2,DI1,DI2)", 0x78, 0x03FF},
    {"/10 (RET,AL1,DI1,DI2)", 0x69, 0x1E4F},
    {"/11 (RET,AL1,AL2,DI1,DI2)", 0x79, 0x024F},
}};

// Under control code 3 only /00, /02, /05, /07, /08, /09 and /11 have bit 3 set, so within that
// code they are numbered 0 to 6.
const std::array<OptionEntry, 13> GM4Options = {{
    {"/00 (none)", 0x00, 0x1FFF},
    {"/01 (AL1)", 0x08, 0x0DB6},
    {"/02 (AL2)", 0x10, 0x0009},
    {"/03 (AL1,AL2)", 0x18, 0x0006},
    {"/04 (HB1,AL1)", 0x0C, 0x0002},
    {"/05 (HB1,AL2)", 0x14, 0x0009},
    {"/06 (HB1,AL1,AL2)", 0x1C, 0x0002},
    {"/07 (COM)", 0x02, 0x03FF},
    {"/08 (DI1,DI2)", 0x60, 0x000F},
    {"/09 (RET)", 0x01, 0x024F},
    {"/10 (RET,AL1)", 0x09, 0x0006},
    {"/11 (RET,COM)", 0x03, 0x024F},
    {"/12 (COM,AL1)", 0x0A, 0x01B6},
}};

// DR4 and any unknown model word fall to the default and get an empty list; DR3 and DR2 share one
// list, as do GM3 and GM2.
std::span<const OptionEntry> OptionListOf(int modelWord) {
    switch (modelWord & 0xFFFF) {
        case kSeriesDR | kModel9:
            return RE9Options;
        case kSeriesDR | kModel7:
            return RO7Options;
        case kSeriesDR | kModel3:
        case kSeriesDR | kModel2:
            return DR23Options;
        case kSeriesGM | kModel9:
            return RI9Options;
        case kSeriesGM | kModel7:
            return GM7Options;
        case kSeriesGM | kModel3:
        case kSeriesGM | kModel2:
            return GM23Options;
        case kSeriesGM | kModel4:
            return GM4Options;
        case kSeriesVS | kModelZI100:
            return ZI100Options;
        case kSeriesVS | kModelDE100:
            return VA101Options;
        default:
            return {};
    }
}

int GmEntriesForCode(std::span<const OptionEntry> list, int controlCode, int* positions, int max) {
    if (controlCode < 0 || controlCode > 15)
        return 0;
    int n = 0;
    for (std::size_t k = 0; k < list.size(); ++k) {
        // The return value counts every match even beyond max, so a caller can see when positions
        // was too short; a null positions asks only for the count. GM4 with code 3 returns 7.
        if ((list[k].mask >> controlCode) & 1) {
            if (positions != nullptr && n < max)
                positions[n] = static_cast<int>(k);
            ++n;
        }
    }
    return n;
}

const OptionEntry* GmEntryOfCode(int modelWord, int optionCode) {
    if ((modelWord & kSeriesMask) != kSeriesGM)
        return nullptr;
    const std::span<const OptionEntry> list = OptionListOf(modelWord);
    // The high byte of optionCode is the control code and the low byte the entry's number within
    // that code: GM4 with 0x0302 picks the third entry with bit 3 set, /05 (HB1,AL2).
    const int code = (optionCode >> 8) & 0xFF;
    const int position = optionCode & 0xFF;
    // Codes 16-255 are rejected, and a number past the last matching entry falls through to null.
    if (code > 15)
        return nullptr;
    int seen = 0;
    for (const OptionEntry& e : list) {
        if ((e.mask >> code) & 1) {
            if (seen == position)
                return &e;
            ++seen;
        }
    }
    return nullptr;
}

// ---- Identification -----------------------------------------------------------------------

namespace {

// The identification after "OK" and one more character must be exactly this long, which keeps the
// fixed indexes 2-9 read by DecodeDR and DecodeGM inside the string.
constexpr std::size_t kIdentLength = 20;

bool DecodeDR(std::string_view id, ConnectedModel& m) {
    int type = 0;
    // Character 4 selects the type: '0' gives 0, '1' gives kOptionHC, and anything else rejects
    // the reply.
    if (id[4] == '0') {
        type = 0;
    } else if (id[4] == '1') {
        type = kOptionHC;
    } else {
        return false;
    }
    int bits = 0;
    // Characters 6-9 hold the option bits in hex; character 2 then picks the model.
    if (!HexToUnsigned(id.substr(6, 4), bits))
        return false;
    switch (id[2]) {
        case '2':
        case '3':
            if (bits != 0x31)
                return false;
            m.modelWord |= id[2] == '2' ? kModel2 : kModel3;
            m.modelIndex = 4;
            m.optionCode = type;
            m.optionWord = type | bits;
            return true;
        case '4':
            // DR4 ignores the option bits and keeps only the type, as ChooseModel's DR4 branch
            // does.
            m.modelWord |= kModel4;
            m.modelIndex = 3;
            m.optionCode = type;
            m.optionWord = type;
            return true;
        case '7':
        case '9': {
            const std::span<const OptionEntry> list =
                id[2] == '7' ? std::span<const OptionEntry>(RO7Options)
                             : std::span<const OptionEntry>(RE9Options);
            // The matching entry's position becomes the option digit: RO7 bits 0x35 match entry 14
            // (RET/HB1/DI2), giving optionCode type | 14.
            for (std::size_t k = 0; k < list.size(); ++k) {
                if (list[k].bits == bits) {
                    m.modelWord |= id[2] == '7' ? kModel7 : kModel9;
                    m.modelIndex = id[2] == '7' ? 2 : 1;
                    m.optionCode = type | static_cast<int>(k);
                    m.optionWord = type | bits;
                    return true;
                }
            }
            return false;
        }
        default:
            return false;
    }
}

bool DecodeGM(std::string_view id, ConnectedModel& m) {
    std::span<const OptionEntry> list;
    int modelBit = 0;
    int index = 0;
    // Character 2 picks the list, the model bit and the ModelNameList index; 2 and 3 share
    // GM23Options.
    switch (id[2]) {
        case '2':
            list = GM23Options, modelBit = kModel2, index = 8;
            break;
        case '3':
            list = GM23Options, modelBit = kModel3, index = 8;
            break;
        case '4':
            list = GM4Options, modelBit = kModel4, index = 7;
            break;
        case '7':
            list = GM7Options, modelBit = kModel7, index = 6;
            break;
        case '9':
            list = RI9Options, modelBit = kModel9, index = 5;
            break;
        default:
            return false;
    }
    int d = 0;
    // Character 4 is the control code as one hex digit, 0-15.
    if (!HexDigitValue(id[4], d))
        return false;
    int bits = 0;
    if (!HexToUnsigned(id.substr(6, 4), bits))
        return false;
    // count numbers only the entries allowed under d, the same numbering GmEntryOfCode reads: GM4
    // with d 3 and bits 0x14 matches at count 2, giving optionCode 0x0302.
    int count = 0;
    for (const OptionEntry& e : list) {
        if (((e.mask >> d) & 1) == 0)
            continue;
        if (e.bits == bits) {
            m.modelWord |= modelBit;
            m.modelIndex = index;
            m.optionCode = d * 256 + count;
            // Control codes 4 and up add kOptionHC to the option word.
            m.optionWord = bits | (d >= 4 ? kOptionHC : 0);
            return true;
        }
        ++count;
    }
    return false;
}

}  // namespace

bool DecodeIdentification(std::string_view reply, ConnectedModel& out) {
    // The search takes the first "OK"; the id starts after it and one more character, and must run
    // exactly to the end of the reply.
    const std::size_t ok = reply.find("OK");
    if (ok == std::string_view::npos || ok + 3 > reply.size())
        return false;
    const std::string_view id = reply.substr(ok + 3);
    if (id.size() != kIdentLength)
        return false;
    // Decoding goes into a local copy, so out changes only when the whole reply decodes.
    ConnectedModel m;
    bool decoded = false;
    // Only ids starting with 'D' or 'G' are decoded; VS models have no decoder here.
    if (id[0] == 'D') {
        m.modelWord = kSeriesDR;
        decoded = DecodeDR(id, m);
    } else if (id[0] == 'G') {
        m.modelWord = kSeriesGM;
        decoded = DecodeGM(id, m);
    }
    if (!decoded)
        return false;
    out = m;
    return true;
}

bool IdentifyController(ControllerLink& link, int address, ProgressSink& progress,
                        MessageSink& messages, ConnectedModel& out) {
    // The stage text is set before sending, and Step is called only after a reply arrives, so a
    // failed exchange leaves the bar where it was.
    progress.SetStageText("Reading Model Type");
    const int length = BuildWho(link.TxFrame, address);
    // Each failure shows its own error box and returns false with out unchanged.
    if (!link.ExchangeFrame(length, 2)) {
        messages.Show(MsgIcon::Error, "UpLoad Error !",
                      "UpLoad Failure ! - No Response\nPlease Check Your Communication Line !");
        return false;
    }
    progress.Step();
    if (!DecodeIdentification(link.Reply(), out)) {
        messages.Show(MsgIcon::Error, "UpLoad Error !",
                      "UpLoad Failure !\nInvalid Model Information !");
        return false;
    }
    return true;
}

// ---- Model choice -------------------------------------------------------------------------

void ChooseSeries(ParamSet& set, int seriesBit) {
    // Only the series bits are kept and OptionCode and ModelIndex go back to 0, while OptionWord
    // and ModelName stay until ChooseModel sets them.
    set.ModelWord = seriesBit & kSeriesMask;
    set.OptionCode = 0;
    set.ModelIndex = 0;
}

bool ChooseModel(ParamSet& set, int modelBit) {
    const int series = set.ModelWord & kSeriesMask;
    // The current series is combined with the low byte of modelBit; a combination not in Models
    // returns false with set unchanged.
    const ModelInfo* model = FindModel(series | (modelBit & 0xFF));
    if (model == nullptr)
        return false;
    set.ModelWord = model->modelWord;
    const int word = model->modelWord;
    if (word == (kSeriesDR | kModel9) || word == (kSeriesDR | kModel7) ||
        word == (kSeriesVS | kModelZI100) || word == (kSeriesVS | kModelDE100)) {
        const std::span<const OptionEntry> list = OptionListOf(word);
        const std::size_t digit = static_cast<std::size_t>(set.OptionCode & 0x0F);
        // The option digit carries over from the previous choice, and a digit past the list end
        // falls back to entry 0; e.g. digit 11 kept from RO7 gives RE9 bits 0x31.
        set.OptionWord = digit < list.size() ? list[digit].bits : list[0].bits;
    } else if (word == (kSeriesDR | kModel3) || word == (kSeriesDR | kModel2)) {
        // The only DR23 fit, and the bits DecodeDR requires for these models.
        set.OptionWord = 0x31;
    } else if (word == (kSeriesDR | kModel4)) {
        // DR4 has no option list: a DR4 controller identifies with only its HC type.
        set.OptionWord = set.OptionCode & kOptionHC;
    } else if (series == kSeriesGM) {
        // A fresh GM choice starts from the fit its OptionCode names (entry 0 of control code
        // 0: no options), as a GM controller with that fit identifies itself, instead of
        // keeping the bits of an earlier model of another series.
        const OptionEntry* entry = GmEntryOfCode(word, set.OptionCode);
        // Codes 4 and up add kOptionHC, as DecodeGM does for a controller reporting such a code.
        const int code = (set.OptionCode >> 8) & 0xFF;
        set.OptionWord = (entry != nullptr ? entry->bits : 0) | (code >= 4 ? kOptionHC : 0);
    }
    set.ModelIndex = model->modelIndex;
    set.ModelName = model->name;
    set.InputType = 1;
    // Input type 1 is set before ApplyParamRules, the same start FactoryRegisters uses, so a new
    // model choice gives the rules the same input as a fresh controller's register set.
    ApplyParamRules(set);
    return true;
}
