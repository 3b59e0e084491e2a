#include "shell/menu_state.h"

namespace {

constexpr ItemChange K = ItemChange::Keep;
constexpr ItemChange E = ItemChange::Enable;
constexpr ItemChange G = ItemChange::Gray;

// Rows in the order of MenuItem, columns in the order of MenuState.
constexpr std::array<std::array<ItemChange, 6>, kMenuItemCount> kTable = {{
    //  idle multi trend single multiEnd trendEnd
    {E, K, K, K, K, K},  // New
    {E, K, K, K, K, K},  // Open
    {E, G, G, G, K, K},  // UpLoad
    {E, G, G, G, K, K},  // Configuration
    {E, K, K, K, K, K},  // About
    {E, G, G, G, G, G},  // Run Single Monitoring
    {G, G, G, E, G, G},  // Stop Single Monitoring
    {E, G, K, G, E, K},  // Run Multidrop Monitoring
    {G, E, K, G, G, K},  // Stop Multidrop Monitoring
    {E, K, G, G, K, E},  // Run Trend
    {G, K, E, G, K, G},  // Stop Trend
}};

}  // namespace

MenuChanges MenuStateChanges(MenuState state, bool trendActive, bool multidropActive) {
    if (state == MenuState::MultidropEnded && !trendActive)
        state = MenuState::Idle;
    if (state == MenuState::TrendEnded && !multidropActive)
        state = MenuState::Idle;
    MenuChanges changes{};
    const auto column = static_cast<std::size_t>(state);
    for (std::size_t item = 0; item < kMenuItemCount; ++item)
        changes[item] = kTable[item][column];
    return changes;
}

void ApplyMenuChanges(const MenuChanges& changes, std::array<bool, kMenuItemCount>& enabled) {
    for (std::size_t item = 0; item < kMenuItemCount; ++item) {
        if (changes[item] == ItemChange::Enable)
            enabled[item] = true;
        if (changes[item] == ItemChange::Gray)
            enabled[item] = false;
    }
}
