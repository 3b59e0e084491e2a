// Factory registers of a controller: what a fresh controller of a model and option fit holds.
#pragma once

#include <utility>
#include <vector>

// (register number, value) for every one of the 104 parameters of the model and option fit,
// with input type 1 after ApplyParamRules; absent parameters carry their table default.
// Values are the 32-bit scaled integers (the link sends their low 16 bits). Empty for a model
// word without a series.
std::vector<std::pair<int, int>> FactoryRegisters(int modelWord, int optionWord, int optionCode);
