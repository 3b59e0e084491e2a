/*
 * Turns one compare row into display strings. The group is the first LevelGroups entry holding the
 * index, the label is the mnemonic from the current model's table, and each value is its printout
 * text with a unit taken from that side's own model table and store.
 */
#include "editor/compare_texts.h"

#include <algorithm>

#include "editor/print_texts.h"

namespace {

bool IsSegmentTime(int index) {
    // Times sit at every second index from kTM1 through kTMA (kTM1, kTM1+2, ...); the indices
    // between them are not times.
    return index >= kTM1 && index <= kTMA && (index - kTM1) % 2 == 0;
}

}  // namespace

std::string CompareValueText(int modelWord, int index, const ParamEntry& entry,
                             const ParamStore& store) {
    std::string text = PrintValueText(index, entry);
    // A negative time is shown bare, without a time unit.
    if (IsSegmentTime(index))
        return entry.value >= 0 ? text + " " + TimeUnitLabel(store) : text;
    const ParamDescriptorTable* table = DescriptorTableFor(modelWord);
    // A model with no descriptor table gives the value without any unit.
    if (table == nullptr)
        return text;
    // Kinds combine: a parameter whose limits follow the input range in any way reads in
    // the input's unit; a pure percentage in %.
    const std::uint32_t kind = (*table)[index].Kind();
    if (kind & (kRangeInput | kRangeAlarm | kRangeWidth | kRangeBias))
        return text + " " + UnitLabel(store);
    if (kind == kRangePercent)
        return text + " %";
    return text;
}

CompareRowTexts TextsOfRow(const ParamSet& current, const ParamSet& controller,
                           const CompareRow& row) {
    CompareRowTexts t;
    // When no group lists the index, the group text stays empty.
    for (const LevelGroup& group : LevelGroups) {
        if (std::find(group.indices.begin(), group.indices.end(), row.index) !=
            group.indices.end()) {
            t.group = group.title;
            break;
        }
    }
    // Without a descriptor table for the current model, the label stays empty.
    if (const ParamDescriptorTable* table = DescriptorTableFor(current.ModelWord))
        t.label = std::string((*table)[row.index].Mnemonic());
    t.setValue = CompareValueText(current.ModelWord, row.index, row.set, current.store);
    // The controller side uses its own model and store, so its units follow the controller's UNIT
    // and time unit rather than the set's.
    t.controllerValue =
        CompareValueText(controller.ModelWord, row.index, row.controller, controller.store);
    return t;
}
