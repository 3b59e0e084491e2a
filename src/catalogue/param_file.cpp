// The parameter file: header of three 32-bit words, then the 104 store entries of six 32-bit
// fields each, little-endian.
#include "catalogue/param_file.h"

#include <algorithm>

#include "base/files.h"
#include "catalogue/models.h"
#include "catalogue/rules.h"

namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kEntrySize = 24;

void PutEntry(std::uint8_t* p, const ParamEntry& e) {
    PutI32LE(p + 0, e.value);
    PutI32LE(p + 4, e.low);
    PutI32LE(p + 8, e.high);
    PutI32LE(p + 12, e.decimals);
    PutI32LE(p + 16, e.active);
    PutI32LE(p + 20, e.present);
}

ParamEntry GetEntry(const std::uint8_t* p) {
    ParamEntry e;
    e.value = GetI32LE(p + 0);
    e.low = GetI32LE(p + 4);
    e.high = GetI32LE(p + 8);
    e.decimals = GetI32LE(p + 12);
    e.active = GetI32LE(p + 16);
    e.present = GetI32LE(p + 20);
    return e;
}

void ShowFileError(MessageSink& messages) {
    messages.Show(MsgIcon::Error, "File Open Error !", "Could Not Open File !");
}

}  // namespace

Bytes ParamFileImage(const ParamSet& set) {
    Bytes image(kParamFileSize, 0);
    PutU32LE(&image[0], static_cast<std::uint32_t>(set.ModelWord & 0xFFFF));
    PutU32LE(&image[4], static_cast<std::uint32_t>(set.OptionWord & 0xFFFF));
    PutU32LE(&image[8], static_cast<std::uint32_t>(set.OptionCode & 0xFFFF));
    for (int i = 0; i < kParamCount; ++i) {
        PutEntry(&image[kHeaderSize + kEntrySize * static_cast<std::size_t>(i)], set.store[i]);
    }
    return image;
}

namespace {

// A controller register holds a 16-bit word, so a range read from a file is kept within that;
// a damaged file with extreme values then cannot overflow the span arithmetic of the rules.
std::int32_t RegisterWordRange(std::int32_t v) {
    return std::clamp<std::int32_t>(v, -32768, 32767);
}

}  // namespace

void ReestablishDerivedState(ParamSet& set) {
    const ParamStore& st = set.store;
    set.InputType = st[kINP].value;
    InputRange& r = set.ActiveRange;
    r.decimals = std::clamp<std::int32_t>(st[kDPP].value, 0, 3);
    if (IsLinearInput(set.InputType)) {
        r.high = RegisterWordRange(st[kSLH].value);
        r.low = RegisterWordRange(st[kSLL].value);
        const SensorRow& row = SensorRowOf(set.InputType);
        r.rawLow = row.v[0];
        r.rawHigh = row.v[1];
        r.rawDecimals = row.v[4];
    } else {
        r.high = RegisterWordRange(st[kFRH].value);
        r.low = RegisterWordRange(st[kFRL].value);
    }
    set.ModelName = ModelNameOf(set.ModelIndex);
}

bool LoadParamFile(ParamSet& set, const std::string& path) {
    // Read everything into a temporary copy first; bytes beyond the 2508th are never read.
    const std::optional<Bytes> data = ReadFileBytes(path, kParamFileSize);
    if (!data || data->size() < static_cast<std::size_t>(kParamFileSize))
        return false;
    const std::uint8_t* p = data->data();
    ParamStore entries;
    for (int i = 0; i < kParamCount; ++i) {
        entries[i] = GetEntry(p + kHeaderSize + kEntrySize * static_cast<std::size_t>(i));
    }
    set.ModelWord = static_cast<int>(GetU32LE(p + 0) & 0xFFFF);
    set.OptionWord = static_cast<int>(GetU32LE(p + 4) & 0xFFFF);
    set.OptionCode = static_cast<int>(GetU32LE(p + 8) & 0xFFFF);
    // An unknown model word keeps the ModelIndex (and so the folder) it had.
    const int index = ModelIndexOf(set.ModelWord);
    if (index != 0)
        set.ModelIndex = index;
    set.store = entries;
    ReestablishDerivedState(set);
    return true;
}

bool SaveParamFile(const ParamSet& set, const std::string& path) {
    return WriteFileAtomically(path, ParamFileImage(set));
}

bool LoadParamFile(ParamSet& set, const std::string& path, MessageSink& messages) {
    if (LoadParamFile(set, path))
        return true;
    ShowFileError(messages);
    return false;
}

bool SaveParamFile(const ParamSet& set, const std::string& path, MessageSink& messages) {
    if (SaveParamFile(set, path))
        return true;
    ShowFileError(messages);
    return false;
}
