#include "factory_seed.h"

#include <string>

#include "catalogue/factory.h"
#include "catalogue/models.h"

namespace sim {

std::vector<std::pair<int, int>> FactorySeed(const ControllerSpec& spec) {
    const ModelInfo* info = nullptr;
    for (const ModelInfo& m : Models) {
        if (spec.model == m.name)
            info = &m;
    }
    if (!info)
        return {};

    // The identity the setting tool would see: decoded from the controller's own WHO text
    // where it identifies itself (DR, GM with a listed fit) ...
    ConnectedModel connected;
    if (DecodeIdentification("OK," + IdentificationText(spec), connected))
        return FactoryRegisters(connected.modelWord, connected.optionWord, connected.optionCode);

    // ... else (VS models, fits outside the lists) the model word with the raw bits and the
    // heating/cooling type, and the position of the bits in the model's list if they are there.
    const bool gm = SeriesOf(info->modelWord) == kSeriesGM;
    const bool cooling = gm ? spec.typeCode >= 4 : spec.typeCode != 0;
    int optionCode = gm ? (spec.typeCode & 0xFF) << 8 : (cooling ? kOptionHC : 0);
    if (!gm) {
        const auto list = OptionListOf(info->modelWord);
        for (size_t k = 0; k < list.size(); ++k) {
            if (list[k].bits == (spec.optionBits & 0xFFFF)) {
                optionCode |= static_cast<int>(k);
                break;
            }
        }
    }
    const int optionWord = static_cast<int>(spec.optionBits & 0x7FFF) | (cooling ? kOptionHC : 0);
    return FactoryRegisters(info->modelWord, optionWord, optionCode);
}

}  // namespace sim
