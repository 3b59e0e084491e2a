// The texts of a compare result row: the level group, the parameter's name and both values
// with their decimals and units. Free of Qt.
#pragma once

#include <string>

#include "catalogue/param_set.h"
#include "transfer/compare.h"

struct CompareRowTexts {
    std::string group;  // "LEVEL 3" ...
    std::string label;  // the mnemonic
    std::string setValue;
    std::string controllerValue;
};

// A value as the printout shows it, followed by its unit ("℃", "%", "mm.ss") where it has
// one; `store` gives the input and time units in force.
std::string CompareValueText(int modelWord, int index, const ParamEntry& entry,
                             const ParamStore& store);

CompareRowTexts TextsOfRow(const ParamSet& current, const ParamSet& controller,
                           const CompareRow& row);
