// Cost of a full rebuild (ApplyParamRules) for every model with its richest option fit, and of
// the follow-ups a LEVEL 3 commit runs.
#include <benchmark/benchmark.h>

#include "catalogue/models.h"
#include "catalogue/rules.h"

namespace {

// One benchmark case: name labels the result, and the three words are copied into the ParamSet
// fields of the same names before timing starts.
struct Fit {
    const char* name;
    int modelWord, optionWord, optionCode;
};

// Every model with the heating/cooling type and the most options its list offers.
const Fit kFits[] = {
    {"RE9", 0x101, 0x807F, 0x8007},   {"RO7", 0x102, 0x8053, 0x800F},
    {"DR3", 0x104, 0x8031, 0x8000},   {"DR2", 0x108, 0x8031, 0x8000},
    {"DR4", 0x110, 0x8000, 0x8000},   {"RI9", 0x201, 0x807F, 0x0405},
    {"GM7", 0x202, 0x807D, 0x0405},   {"GM3", 0x204, 0x8079, 0x0405},
    {"GM2", 0x208, 0x8079, 0x0405},   {"GM4", 0x210, 0x8001, 0x0401},
    {"ZI100", 0x401, 0x800B, 0x8001}, {"DE100", 0x402, 0x000B, 0x0001},
};

void BM_ApplyParamRules(benchmark::State& state) {
    // The benchmark argument indexes kFits. The DenseRange(0, 11) registration covers exactly its
    // twelve entries.
    const Fit& fit = kFits[state.range(0)];
    ParamSet set;
    set.ModelWord = fit.modelWord;
    set.OptionWord = fit.optionWord;
    set.OptionCode = fit.optionCode;
    for (auto _ : state) {
        // Reset on every pass so that each rebuild starts from input type 1, even if the previous
        // pass changed it.
        set.InputType = 1;
        ApplyParamRules(set);
        // Keeps the rebuild's writes to the store from being optimised away.
        benchmark::DoNotOptimize(set.store.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(fit.name);
}
BENCHMARK(BM_ApplyParamRules)->DenseRange(0, 11);

void BM_ApplyParamRulesLinear(benchmark::State& state) {
    ParamSet set;
    set.ModelWord = 0x101;
    set.OptionWord = 0x807F;
    set.OptionCode = 0x8007;
    for (auto _ : state) {
        // Uses the same model and options as the RE9 fit, but with input type 30.
        set.InputType = 30;
        ApplyParamRules(set);
        benchmark::DoNotOptimize(set.store.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ApplyParamRulesLinear);

void BM_CommitInputGroupRangeChange(benchmark::State& state) {
    ParamSet base;
    base.ModelWord = 0x101;
    base.OptionWord = 0x807F;
    base.OptionCode = 0x8007;
    base.InputType = 1;
    ApplyParamRules(base);
    // The inclusive bound copies store entries 0 through kRBS into the buffer.
    for (int i = 0; i <= kRBS; ++i)
        base.buffer[i] = base.store[i];
    base.PendingRange = base.ActiveRange;
    // Raising both the kFRH buffer value and the pending high limit to 1000 gives the commit a
    // range change to act on.
    base.buffer[kFRH].value = 1000;
    base.PendingRange.high = 1000;
    for (auto _ : state) {
        // A fresh copy per pass means every commit starts from the same uncommitted state. The
        // copy is inside the timed loop.
        ParamSet set = base;
        CommitInputGroup(set);
        benchmark::DoNotOptimize(set.store.data());
    }
}
BENCHMARK(BM_CommitInputGroupRangeChange);

}  // namespace

BENCHMARK_MAIN();
