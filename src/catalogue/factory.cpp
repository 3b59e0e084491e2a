// Factory registers: the set a fresh controller holds, as the rules build it for input type 1.
#include "catalogue/factory.h"

#include "catalogue/param_set.h"
#include "catalogue/rules.h"

std::vector<std::pair<int, int>> FactoryRegisters(int modelWord, int optionWord, int optionCode) {
    std::vector<std::pair<int, int>> registers;
    // A model word without a descriptor table yields an empty list.
    const ParamDescriptorTable* table = DescriptorTableFor(modelWord);
    if (table == nullptr)
        return registers;
    ParamSet set;
    set.ModelWord = modelWord & 0xFFFF;
    set.OptionWord = optionWord & 0xFFFF;
    set.OptionCode = optionCode & 0xFFFF;
    set.InputType = 1;
    // The rules see the three words cut to 16 bits and input type 1, as ChooseModel also sets them
    // before ApplyParamRules.
    ApplyParamRules(set);
    registers.reserve(kParamCount);
    for (int i = 0; i < kParamCount; ++i) {
        const ParamDescriptor& d = (*table)[i];
        // Parameters the rules left absent take the table's default value.
        const int value = set.store[i].present ? set.store[i].value : d.defaultValue;
        // The register number is cut to its low 16 bits, while the value stays the full int.
        registers.emplace_back(static_cast<int>(d.reg & 0xFFFF), value);
    }
    return registers;
}
