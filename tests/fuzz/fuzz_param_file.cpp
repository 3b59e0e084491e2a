// ".PAR" parameter files: any bytes either load, and then save and load again to the same
// set, or are refused with the open set left exactly as it was.
#include <cstdint>

#include "base/messages.h"
#include "catalogue/models.h"
#include "catalogue/param_file.h"
#include "catalogue/param_set.h"
#include "catalogue/rules.h"
#include "fuzz_support.h"

namespace {

bool SameSet(const ParamSet& a, const ParamSet& b) {
    return a.ModelWord == b.ModelWord && a.OptionWord == b.OptionWord &&
           a.OptionCode == b.OptionCode && a.ModelIndex == b.ModelIndex &&
           a.ModelName == b.ModelName && a.InputType == b.InputType &&
           a.ActiveRange == b.ActiveRange && a.PendingRange == b.PendingRange &&
           a.store == b.store && a.buffer == b.buffer;
}

const ParamSet& OpenSet() {
    static const ParamSet set = [] {
        ParamSet s;
        ChooseSeries(s, kSeriesDR);
        ChooseModel(s, 0x01);
        return s;
    }();
    return set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratch("in.par", data, size);
    ParamSet set = OpenSet();
    SilentMessageSink sink;
    if (!LoadParamFile(set, path, sink)) {
        FUZZ_CHECK(SameSet(set, OpenSet()));
        return 0;
    }
    // Saved again (the image a save writes; the save itself adds only the atomic replace),
    // it loads to the same set.
    const Bytes image = ParamFileImage(set);
    const std::string again = fuzz::WriteScratch("again.par", image.data(), image.size());
    ParamSet reloaded = OpenSet();
    FUZZ_CHECK(LoadParamFile(reloaded, again, sink));
    FUZZ_CHECK(SameSet(set, reloaded));
    return 0;
}
